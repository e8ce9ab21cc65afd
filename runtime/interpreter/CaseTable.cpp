/*
 * Turns the constant cases of a switch or match into a flat list of entries in case order, then
 * answers which case a subject picks by taking the first entry that accepts it. Building fails as
 * soon as one case value is not a usable constant. Once the list is complete, two lookup tables
 * are derived from it by running the ordered search for each one-byte text and each int in a small
 * span. Selection tries those tables first and falls back to the same ordered search, so both
 * routes give one answer.
 */
#include "runtime/interpreter/CaseTable.h"

#include "frontend/ast/Expressions.h"
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/objects/StringObject.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vesk {

namespace {

// The value a scalar constant evaluates to, as the literal and unary-minus visits make it.
std::optional<Value> scalarConstant(const Expression* expression) {
    if (auto* literal = nodeAs<const LiteralExpr>(expression)) {
        switch (literal->kind) {
        case LiteralExpr::Int: return Value::fromInt(literal->intValue);
        case LiteralExpr::Float: return Value::fromFloat(literal->floatValue);
        case LiteralExpr::Boolean: return Value::fromBool(literal->text == "true");
        case LiteralExpr::Null: return Value();
        case LiteralExpr::String: return std::nullopt;
        }
        return std::nullopt;
    }
    auto* unary = nodeAs<const UnaryExpr>(expression);
    // Only one minus directly on a literal counts: a doubly negated number has a unary operand, so
    // it is refused.
    if (!unary || unary->op != TokenType::Minus) return std::nullopt;
    auto* literal = nodeAs<const LiteralExpr>(unary->operand.get());
    if (!literal) return std::nullopt;
    // Negating INT64_MIN as a signed integer would overflow, hence wrapSub and not a plain minus.
    if (literal->kind == LiteralExpr::Int) return Value::fromInt(wrapSub(0, literal->intValue));
    if (literal->kind == LiteralExpr::Float) return Value::fromFloat(-literal->floatValue);
    return std::nullopt;
}

// A string literal whose text needs no interpolation evaluates to that text unchanged.
const std::string* plainText(const Expression* expression) {
    auto* literal = nodeAs<const LiteralExpr>(expression);
    if (!literal || literal->kind != LiteralExpr::String) return nullptr;
    // A brace or a backslash anywhere refuses the text, and with it the whole table.
    return literal->text.find_first_of("{\\") == std::string::npos ? &literal->text : nullptr;
}

// Both ends are included, and a range whose start exceeds its end holds nothing. Three ints are
// compared as ints because doubles cannot tell all of them apart beyond 2^53; any float among the
// three makes the comparison one of doubles.
bool inRange(const Value& s, const Value& lo, const Value& hi) {
    if (!s.isNumber() || !lo.isNumber() || !hi.isNumber()) return false;
    if (s.isInt() && lo.isInt() && hi.isInt()) return lo.integer <= s.integer && s.integer <= hi.integer;
    double v = s.toDouble();
    return lo.toDouble() <= v && v <= hi.toDouble();
}

} // namespace

bool CaseTable::addConstant(const Expression* expression, uint32_t caseIndex) {
    if (const std::string* text = plainText(expression)) {
        entries.push_back({Kind::Text, caseIndex, Value(), Value(), *text});
        return true;
    }
    if (std::optional<Value> scalar = scalarConstant(expression)) {
        entries.push_back({Kind::Scalar, caseIndex, *scalar, Value(), {}});
        return true;
    }
    return false;
}

bool CaseTable::build(const SwitchStmt& node) {
    entries.clear();
    for (size_t i = 0; i < node.cases.size(); ++i) {
        const SwitchCase& c = node.cases[i];
        // A case without a value gets no entry but still uses up its index: with values on cases 0
        // and 2 only, the entries carry 0 and 2.
        if (c.value && !addConstant(c.value.get(), uint32_t(i))) return false;
    }
    indexBytes();
    indexInts();
    return true;
}

bool CaseTable::build(const MatchStmt& node) {
    entries.clear();
    for (size_t i = 0; i < node.cases.size(); ++i) {
        const MatchCase& c = node.cases[i];
        // A wildcard arm is chosen before any of its patterns is evaluated.
        if (c.isWildcard) {
            entries.push_back({Kind::Wildcard, uint32_t(i), Value(), Value(), {}});
            continue;
        }
        // Each pattern of an arm becomes its own entry with the arm's index, so whichever matches
        // selects the same case.
        for (const ExprPtr& pattern : c.patterns) {
            if (auto* range = nodeAs<const RangeExpr>(pattern.get())) {
                std::optional<Value> low = scalarConstant(range->start.get());
                std::optional<Value> high = scalarConstant(range->end.get());
                if (!low || !high) return false;
                entries.push_back({Kind::Range, uint32_t(i), *low, *high, {}});
            } else if (!addConstant(pattern.get(), uint32_t(i))) {
                return false;
            }
        }
    }
    indexBytes();
    indexInts();
    return true;
}

void CaseTable::indexBytes() {
    byByte.clear();
    bool oneByteCase = false;
    for (const Entry& entry : entries) oneByteCase = oneByteCase || (entry.kind == Kind::Text && entry.text.size() == 1);
    if (!oneByteCase) return;
    byByte.resize(256);
    for (size_t b = 0; b < 256; ++b) {
        char c = char(b);
        // This asks selectText directly: selectInOrder would read byByte, which is already
        // non-empty but not yet filled.
        size_t found = selectText(std::string_view(&c, 1));
        byByte[b] = found == NONE ? NO_CASE : uint32_t(found);
    }
}

void CaseTable::indexInts() {
    byInt.clear();
    intElsewhere = ELSEWHERE_UNKNOWN;
    bool any = false;
    int64_t low = 0, high = 0;
    auto include = [&](const Value& v) {
        if (!v.isInt()) return;
        int64_t n = v.integer;
        low = any ? std::min(low, n) : n;
        high = any ? std::max(high, n) : n;
        any = true;
    };
    for (const Entry& entry : entries) {
        if (entry.kind == Kind::Scalar) include(entry.low);
        // A reversed range such as 9..3 can hold no int, so it must not widen the span.
        if (entry.kind == Kind::Range && entry.low.isInt() && entry.high.isInt() && entry.low.integer <= entry.high.integer) {
            include(entry.low);
            include(entry.high);
        }
    }
    // The span counted without overflow: high - low can pass INT64_MAX.
    if (!any || uint64_t(high) - uint64_t(low) >= MAX_INT_SPAN) return;
    intElsewhere = NO_CASE;
    for (const Entry& entry : entries) {
        // These entries cannot take an int outside low..high: texts and non-number scalars equal
        // no int, and the int cases and ranges were counted into the span. The first wildcard or
        // float entry decides the rest, since order settles ties.
        bool intsOnly = entry.kind == Kind::Text || (entry.kind == Kind::Scalar && !entry.low.isNumber()) ||
                        (entry.kind == Kind::Scalar && entry.low.isInt()) ||
                        (entry.kind == Kind::Range && entry.low.isInt() && entry.high.isInt());
        if (entry.kind == Kind::Wildcard) {
            intElsewhere = entry.caseIndex;
            break;
        }
        if (!intsOnly) {
            intElsewhere = ELSEWHERE_UNKNOWN;
            break;
        }
    }
    intsFrom = low;
    // For a match on 2, then 5..7, then a wildcard, the span is 2..7 and six slots hold 0, 2, 2,
    // 1, 1, 1; intElsewhere is 2.
    byInt.resize(size_t(uint64_t(high) - uint64_t(low)) + 1);
    for (size_t i = 0; i < byInt.size(); ++i) {
        // Not select, which would read the slots still being filled.
        size_t found = selectInOrder(Value::fromInt(int64_t(uint64_t(low) + i)));
        byInt[i] = found == NONE ? NO_CASE : uint32_t(found);
    }
}

size_t CaseTable::select(const Value& subject) const {
    if (subject.tag == ValueType::Int && !byInt.empty()) {
        // Unsigned subtraction lets one comparison cover both sides: with intsFrom 2, subject 6
        // gives offset 4, while subject 1 wraps to a huge offset and goes to intElsewhere.
        uint64_t offset = uint64_t(subject.integer) - uint64_t(intsFrom);
        uint32_t found = offset < byInt.size() ? byInt[offset] : intElsewhere;
        if (found != ELSEWHERE_UNKNOWN) return found == NO_CASE ? NONE : found;
    }
    return selectInOrder(subject);
}

size_t CaseTable::selectInOrder(const Value& subject) const {
    if (subject.tag == ValueType::String) {
        std::string_view text = textOf(subject);
        if (text.size() == 1 && !byByte.empty()) {
            // Without the cast, a byte above 127 could become a negative index where char is
            // signed.
            uint32_t found = byByte[uint8_t(text[0])];
            return found == NO_CASE ? NONE : found;
        }
        return selectText(text);
    }
    for (const Entry& entry : entries) {
        switch (entry.kind) {
        case Kind::Scalar:
            if (entry.low == subject) return entry.caseIndex;
            break;
        case Kind::Range:
            if (inRange(subject, entry.low, entry.high)) return entry.caseIndex;
            break;
        case Kind::Wildcard: return entry.caseIndex;
        case Kind::Text: break; // equal to strings only
        }
    }
    return NONE;
}

size_t CaseTable::selectText(std::string_view text) const {
    for (const Entry& entry : entries) {
        if (entry.kind == Kind::Text) {
            // Lengths, then first bytes, tell most cases apart (a lexer's cases are one byte long).
            if (entry.text.size() == text.size() &&
                (text.empty() || (entry.text[0] == text[0] &&
                                  std::memcmp(entry.text.data() + 1, text.data() + 1, text.size() - 1) == 0)))
                return entry.caseIndex;
        } else if (entry.kind == Kind::Wildcard) {
            // Entries after a wildcard are never reached, even one with exactly this text.
            return entry.caseIndex;
        }
        // A string equals no scalar and lies in no range.
    }
    return NONE;
}

} // namespace vesk
