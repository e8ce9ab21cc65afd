#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace vesk::stdlib {

// Thrown out of a match that ran past its step budget or came near the end of its stack.
class RegexBudgetExceeded {
public:
    bool stackExhausted;
};

// Limits of the match running on this thread. The standard matcher backtracks recursively,
// so hostile patterns can take exponential time or recurse once per input byte; every move
// of the text iterator below counts a step and checks how much stack is left.
class RegexBudget {
public:
    static inline thread_local uint64_t stepsLeft = UINT64_MAX;
    static inline thread_local const char* stackFloor = nullptr; // lowest address a match may reach

    // On every step of the matcher: kept small so that it inlines.
    static void charge() {
        if (__builtin_expect(stepsLeft == 0 || static_cast<const char*>(__builtin_frame_address(0)) < stackFloor, 0))
            exceeded();
        --stepsLeft;
    }

    [[noreturn]] static void exceeded();
};

// A read-only bidirectional iterator over bytes that charges the budget on every move,
// read and comparison. The matcher is instantiated over it instead of const char*.
class BudgetIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    BudgetIterator() = default;
    explicit BudgetIterator(const char* position) : position(position) {}
    BudgetIterator(const BudgetIterator&) = default;
    // The matcher records group boundaries by assignment, also along chains of states that
    // never read the text, so assignments are charged too.
    BudgetIterator& operator=(const BudgetIterator& other) {
        RegexBudget::charge();
        position = other.position;
        return *this;
    }

    reference operator*() const { RegexBudget::charge(); return *position; }
    pointer operator->() const { return position; }
    BudgetIterator& operator++() { RegexBudget::charge(); ++position; return *this; }
    BudgetIterator operator++(int) { BudgetIterator old = *this; ++*this; return old; }
    BudgetIterator& operator--() { RegexBudget::charge(); --position; return *this; }
    BudgetIterator operator--(int) { BudgetIterator old = *this; --*this; return old; }
    friend bool operator==(const BudgetIterator& a, const BudgetIterator& b) {
        RegexBudget::charge();
        return a.position == b.position;
    }
    friend bool operator!=(const BudgetIterator& a, const BudgetIterator& b) { return !(a == b); }

    const char* base() const { return position; }

private:
    const char* position = nullptr;
};

} // namespace vesk::stdlib
