#pragma once

#include "stdlib/data/DBValue.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk::stdlib {

// A WHERE clause of the in-memory engine: `column op literal` terms joined by AND, with the
// operators =, ==, !=, <>, <, <=, >, >=. Comparisons follow SQL: anything against NULL (or a
// column the row lacks) is false, numbers compare by value, texts byte by byte, and every
// number orders before every text.
class SqlCondition {
public:
    // Null when the text is not of that form.
    static std::optional<SqlCondition> parse(const std::string& text);
    bool matches(const DBRow& row) const;

private:
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    struct Term {
        std::string column;
        Op op;
        DBValue literal;
    };
    static std::optional<Term> parseTerm(const std::string& text);
    static bool holds(const DBValue& cell, Op op, const DBValue& literal);

    std::vector<Term> terms;
};

} // namespace vesk::stdlib
