#pragma once

#include "stdlib/data/DBValue.h"

#include <string>
#include <vector>

namespace vesk::stdlib {

class MemoryTable;
class SqlCursor;

// A WHERE clause of the in-memory engine: `column op literal` terms joined by AND, with the
// operators =, ==, !=, <>, <, <=, >, >=. Compared as SQLite compares: the literal takes the
// column's affinity first, anything against NULL is false, numbers order before texts.
class SqlCondition {
public:
    // Reads the rest of the statement. Throws a SqlRefusal for a column the table lacks and
    // for any other form of condition.
    static SqlCondition parse(SqlCursor& in, const MemoryTable& table);
    bool matches(const std::vector<DBValue>& cells) const;
    // The columns the condition reads, and those of them an index could search (any
    // comparison but != and <>).
    std::vector<size_t> columns() const;
    std::vector<size_t> searchable() const;

private:
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    struct Term {
        size_t column;
        Op op;
        DBValue literal;
        // Matches no row: SQLite looks a row id up by `=` only with a value that is exactly
        // an integer strictly between the 64-bit limits, and finds nothing for any other.
        bool never = false;
    };
    // False when the term has a form the engine does not read.
    static bool parseTerm(SqlCursor& in, const MemoryTable& table, Term& term);

    std::vector<Term> terms;
};

} // namespace vesk::stdlib
