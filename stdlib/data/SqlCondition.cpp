#include "stdlib/data/SqlCondition.h"

#include "stdlib/data/MemoryTable.h"
#include "stdlib/data/SqlText.h"

namespace vesk::stdlib {

SqlCondition SqlCondition::parse(const std::string& text, const MemoryTable& table) {
    SqlCondition condition;
    std::string upper = SqlText::upper(text);
    size_t start = 0;
    while (true) {
        size_t next = SqlText::findKeyword(upper, "AND", start);
        condition.terms.push_back(
            parseTerm(text.substr(start, next == std::string::npos ? std::string::npos : next - start), table));
        if (next == std::string::npos) break;
        start = next + 3;
    }
    return condition;
}

SqlCondition::Term SqlCondition::parseTerm(const std::string& text, const MemoryTable& table) {
    std::string trimmed = SqlText::trim(text);
    auto unsupported = [&] { refuseUnsupported("the condition \"" + trimmed + "\""); };
    size_t nameEnd = 0;
    while (nameEnd < trimmed.size() && !SqlText::isSpace(trimmed[nameEnd]) &&
           std::string("=!<>").find(trimmed[nameEnd]) == std::string::npos)
        ++nameEnd;
    std::string name = trimmed.substr(0, nameEnd);
    if (!SqlText::isIdentifier(name)) unsupported();
    size_t at = nameEnd;
    while (at < trimmed.size() && SqlText::isSpace(trimmed[at])) ++at;
    static const std::pair<const char*, Op> OPERATORS[] = {
        {"<=", Op::LessEqual}, {">=", Op::GreaterEqual}, {"<>", Op::NotEqual}, {"!=", Op::NotEqual},
        {"==", Op::Equal},     {"=", Op::Equal},         {"<", Op::Less},       {">", Op::Greater}};
    Term term{0, Op::Equal, DBValue()};
    bool found = false;
    for (const auto& [spelling, op] : OPERATORS) {
        std::string_view word(spelling);
        if (trimmed.compare(at, word.size(), word) == 0) {
            term.op = op;
            at += word.size();
            found = true;
            break;
        }
    }
    std::string literalText = SqlText::trim(trimmed.substr(at));
    auto literal = found ? SqlText::parseLiteral(literalText) : std::nullopt;
    if (!literal) unsupported();
    // SQLite reads a double-quoted word as a column when one has that name.
    if (literalText.front() == '"' && table.find(literal->textValue)) unsupported();
    term.column = table.column(name);
    term.literal = SqlValueRules::comparedAs(std::move(*literal), table.columns[term.column].affinity);
    return term;
}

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
        if (cell.type == DBValue::Null || term.literal.type == DBValue::Null) return false;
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
