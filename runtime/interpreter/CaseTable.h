#pragma once

#include "frontend/ast/Statements.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The case values of a `switch` or the patterns of a `match`, when every one is written as a
// constant (a number, possibly negated, a plain string, true, false or null; for `match` also
// ranges of such numbers). They are read once; each run then compares the subject with them in
// case order, by the rules of `==` and of ranges, without evaluating anything: evaluating a
// constant has no effect, so skipping it changes nothing but the time.
class CaseTable {
public:
    static constexpr size_t NONE = SIZE_MAX;

    // False (and the table unusable) when some case value is not such a constant.
    bool build(const SwitchStmt& node);
    bool build(const MatchStmt& node);

    // The first case (an index into the node's cases) that `subject` selects, or NONE: for a
    // switch the first valued case equal to it, for a match the first case with an equal
    // pattern, a range holding it, or a wildcard.
    size_t select(const Value& subject) const;

private:
    enum class Kind : uint8_t { Scalar, Text, Range, Wildcard };
    struct Entry {
        Kind kind;
        uint32_t caseIndex;
        Value low;        // Scalar: the value; Range: the lower bound
        Value high;       // Range: the upper bound
        std::string text; // Text
    };
    bool addConstant(const Expression* expression, uint32_t caseIndex);
    size_t selectText(std::string_view text) const;
    size_t selectInOrder(const Value& subject) const;
    void indexBytes();
    void indexInts();
    std::vector<Entry> entries;
    // The case each one-byte subject selects, by its byte (NO_CASE for none): made when some
    // case is a one-byte text, as a scanner's cases are; empty otherwise.
    static constexpr uint32_t NO_CASE = UINT32_MAX;
    std::vector<uint32_t> byByte;
    // The case each int subject from intsFrom on selects (NO_CASE for none), when the int cases
    // and ranges span few enough values: a dispatch loop's opcodes, a score's brackets. Other
    // subjects are compared in case order.
    static constexpr uint64_t MAX_INT_SPAN = 1024;
    int64_t intsFrom = 0;
    std::vector<uint32_t> byInt;
    // The case an int outside that span selects, when no case is a float or a range with a float
    // bound (so only a wildcard can take it); NO_CASE for none, ELSEWHERE_UNKNOWN when some can.
    static constexpr uint32_t ELSEWHERE_UNKNOWN = UINT32_MAX - 1;
    uint32_t intElsewhere = ELSEWHERE_UNKNOWN;
};

} // namespace vesk
