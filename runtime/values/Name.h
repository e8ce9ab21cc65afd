#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk {

// An interned name: equal texts share one entry for the life of the process, so names
// compare by pointer and carry their hash. Scopes, fields, frames and natives use it.
class Name {
public:
    struct Entry {
        std::string text;
        size_t hash;
    };

    Name() : entry_(emptyEntry()) {}
    Name(std::string_view text) : entry_(intern(text)) {}
    Name(const std::string& text) : entry_(intern(text)) {}
    Name(const char* text) : entry_(intern(text)) {}
    explicit Name(const Entry* entry) : entry_(entry) {}

    const std::string& str() const { return entry_->text; }
    operator const std::string&() const { return entry_->text; }
    size_t hash() const { return entry_->hash; }
    bool empty() const { return entry_->text.empty(); }
    const Entry* entry() const { return entry_; }
    // Two of 64 bits picked by the name's hash: scopes OR these together, so a lookup can pass
    // over a scope that certainly does not bind the name (a scope may bind it only when both
    // bits are set there).
    uint64_t bits() const {
        size_t h = entry_->hash;
        return (uint64_t(1) << (h & 63)) | (uint64_t(1) << ((h >> 6) & 63));
    }

    bool operator==(const Name& other) const { return entry_ == other.entry_; }
    bool operator!=(const Name& other) const { return entry_ != other.entry_; }

    struct Hash {
        size_t operator()(const Name& name) const { return name.hash(); }
    };

private:
    static const Entry* intern(std::string_view text);
    static const Entry* emptyEntry();
    const Entry* entry_;
};

} // namespace vesk
