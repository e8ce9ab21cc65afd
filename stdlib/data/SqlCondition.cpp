/*
 * Reads a WHERE clause into terms and tests rows against them. parse calls parseTerm for each
 * term; that finds the column in the table and converts the literal to the column's affinity once,
 * so matches only has to compare cells by column index. When parseTerm returns false the form is
 * one the engine does not read, and parse refuses the whole condition as unsupported; an unknown
 * column fails the statement instead.
 */
#include "stdlib/data/SqlCondition.h"

#include "stdlib/data/MemoryTable.h"
#include "stdlib/data/SqlText.h"
#include "stdlib/data/SqlTokens.h"

#include <cmath>
#include <limits>

namespace vesk::stdlib {

namespace {

// Whether SQLite takes the real as a row id to look up: a whole number strictly between the
// 64-bit limits (so -2^63 as a real finds nothing, though it equals the smallest integer).
bool isRowIdKey(double real) {
    constexpr double TWO_TO_63 = 9223372036854775808.0;
    return real > -TWO_TO_63 && real < TWO_TO_63 && real == std::trunc(real);
}

} // namespace

SqlCondition SqlCondition::parse(SqlCursor& in, const MemoryTable& table) {
    SqlCondition condition;
    // Taken before any token is read, so that a refusal can quote the whole condition.
    std::string text = in.rest();
    do {
        Term term;
        if (!parseTerm(in, table, term)) refuseUnsupported("the condition \"" + text + "\"");
        condition.terms.push_back(std::move(term));
    } while (in.keyword("AND"));
    if (!in.atEnd()) refuseUnsupported("the condition \"" + text + "\"");
    // With two row id lookups SQLite uses one and tests the other: which one decides whether
    // a value that is no lookup key matches.
    size_t lookups = 0;
    // Set by a lookup value that can match no row: id = 1 AND id = 1.5 on the row id column is
    // refused, while id = 1 AND id = 2 is kept and matches nothing.
    bool unmatched = false;
    for (const Term& term : condition.terms) {
        if (term.op != Op::Equal || int(term.column) != table.rowIdColumnIndex()) continue;
        ++lookups;
        unmatched = unmatched || term.never;
    }
    if (lookups > 1 && unmatched) refuseUnsupported("the condition \"" + text + "\"");
    return condition;
}

bool SqlCondition::parseTerm(SqlCursor& in, const MemoryTable& table, Term& term) {
    const SqlToken& left = in.peek();
    bool plainWord = left.kind == SqlToken::Kind::Word && !isReservedWord(SqlText::upper(left.text)) &&
                     !isExpressionWord(left);
    if (!plainWord && left.kind != SqlToken::Kind::QuotedName) return false;
    auto column = table.find(left.text);
    if (!column) {
        // A "double-quoted" word that names no column is a text in SQLite.
        if (SqlText::isRowIdName(left.text) || left.quote == '"') return false;
        failStatement("no such column: " + left.text);
    }
    in.next();
    static const std::pair<const char*, Op> OPERATORS[] = {
        {"<=", Op::LessEqual}, {">=", Op::GreaterEqual}, {"<>", Op::NotEqual}, {"!=", Op::NotEqual},
        {"==", Op::Equal},     {"=", Op::Equal},         {"<", Op::Less},       {">", Op::Greater}};
    bool found = false;
    for (const auto& [spelling, op] : OPERATORS) {
        if (in.symbol(spelling)) {
            term.op = op;
            found = true;
            break;
        }
    }
    if (!found) return false;
    // A name on the right is another column (or the row id): not a literal.
    const SqlToken& right = in.peek();
    if (isExpressionWord(right)) return false;
    // TRUE and FALSE are literals only where no column has that name. Any other bare word is
    // refused when it is a column, the row id or reserved, and fails the statement when it names
    // nothing.
    if (right.kind == SqlToken::Kind::Word && !right.is("NULL")) {
        bool named = table.find(right.text) || SqlText::isRowIdName(right.text);
        if (named || (!right.is("TRUE") && !right.is("FALSE"))) {
            if (named || isReservedWord(SqlText::upper(right.text))) return false;
            failStatement("no such column: " + right.text);
        }
    }
    if (right.kind == SqlToken::Kind::QuotedName) {
        if (table.find(right.text) || SqlText::isRowIdName(right.text)) return false;
        // A double-quoted word that names nothing falls through to be read as a text.
        if (right.quote != '"') failStatement("no such column: " + right.text);
    }
    auto literal = in.literal();
    if (!literal) return false;
    term.column = *column;
    // A text '12' beside an integer column becomes 12 here, before the row id test below looks at
    // its type.
    term.literal = SqlValueRules::comparedAs(std::move(*literal), table.columns[term.column].affinity);
    if (term.op == Op::Equal && int(term.column) == table.rowIdColumnIndex() && term.literal.type == DBValue::Real)
        term.never = !isRowIdKey(term.literal.realValue);
    return true;
}

// One entry per term, so a > 1 AND a < 5 gives the same column twice.
std::vector<size_t> SqlCondition::columns() const {
    std::vector<size_t> out;
    for (const Term& term : terms) out.push_back(term.column);
    return out;
}

std::vector<size_t> SqlCondition::searchable() const {
    std::vector<size_t> out;
    for (const Term& term : terms)
        if (term.op != Op::NotEqual) out.push_back(term.column);
    return out;
}

bool SqlCondition::matches(const std::vector<DBValue>& cells) const {
    for (const Term& term : terms) {
        const DBValue& cell = cells[term.column];
        // NULL is settled before compare, which has no place for it; even != is false against
        // NULL.
        if (term.never || cell.type == DBValue::Null || term.literal.type == DBValue::Null) return false;
        int order = SqlValueRules::compare(cell, term.literal);
        bool holds = false;
        switch (term.op) {
        case Op::Equal: holds = order == 0; break;
        case Op::NotEqual: holds = order != 0; break;
        case Op::Less: holds = order < 0; break;
        case Op::LessEqual: holds = order <= 0; break;
        case Op::Greater: holds = order > 0; break;
        case Op::GreaterEqual: holds = order >= 0; break;
        }
        if (!holds) return false;
    }
    return true;
}

} // namespace vesk::stdlib
