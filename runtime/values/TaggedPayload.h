#pragma once

#include <cstdint>
#include <type_traits>

namespace vesk {

enum class ValueType : uint64_t { Null = 0, Bool = 1, Int = 2, Float = 3, String = 4, Object = 5 };

// A Value's payload as one kind. In release builds it is the plain member. In debug builds
// every read asserts the tag beside it is one the kind belongs to, so the tests find any place
// that reads a payload as another kind (a string's address as an int, an int's bits as a
// float); writes are free, and raw bits are read only through Value::bits.
#ifdef NDEBUG
template <typename T, unsigned> using TaggedPayload = T;
#else
[[noreturn]] void payloadKindFault(ValueType tag, unsigned allowedTags);

template <typename T, unsigned AllowedTags> struct TaggedPayload {
    T raw;
    // No narrower integer: `c ? v.integer : 0` would make one (an int) and silently cut the
    // value where the plain member keeps it whole.
    template <typename U>
        requires(std::is_integral_v<T> && std::is_integral_v<U> && sizeof(U) < sizeof(T))
    operator U() const = delete;
    operator T() const {
        // The tag is the member just before the payload union (Value is standard layout).
        ValueType tag = *reinterpret_cast<const ValueType*>(reinterpret_cast<const char*>(this) - sizeof(ValueType));
        if (!(AllowedTags & (1u << unsigned(tag)))) [[unlikely]] payloadKindFault(tag, AllowedTags);
        return raw;
    }
    TaggedPayload& operator=(T value) {
        raw = value;
        return *this;
    }
    // An object payload is used as the pointer it is.
    T operator->() const
        requires std::is_pointer_v<T>
    {
        return *this;
    }
    template <typename U>
        requires(std::is_pointer_v<T> && std::is_base_of_v<std::remove_pointer_t<T>, U> &&
                 !std::is_same_v<std::remove_cv_t<U>, std::remove_pointer_t<T>>)
    explicit operator U*() const {
        return static_cast<U*>(T(*this));
    }
};
#endif

constexpr unsigned tagBit(ValueType tag) { return 1u << unsigned(tag); }

} // namespace vesk
