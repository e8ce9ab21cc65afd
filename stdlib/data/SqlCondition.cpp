#include "stdlib/data/SqlCondition.h"

#include "stdlib/data/SqlText.h"

namespace vesk::stdlib {

std::optional<SqlCondition> SqlCondition::parse(const std::string& text) {
    SqlCondition condition;
    std::string upper = SqlText::upper(text);
    size_t start = 0;
    while (true) {
        size_t next = SqlText::findKeyword(upper, "AND", start);
        auto term = parseTerm(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (!term) return std::nullopt;
        condition.terms.push_back(std::move(*term));
        if (next == std::string::npos) break;
        start = next + 3;
    }
    return condition;
}

std::optional<SqlCondition::Term> SqlCondition::parseTerm(const std::string& text) {
    std::string trimmed = SqlText::trim(text);
    size_t nameEnd = 0;
    while (nameEnd < trimmed.size() && !SqlText::isSpace(trimmed[nameEnd]) &&
           std::string("=!<>").find(trimmed[nameEnd]) == std::string::npos)
        ++nameEnd;
    Term term;
    term.column = trimmed.substr(0, nameEnd);
    if (!SqlText::isIdentifier(term.column)) return std::nullopt;
    size_t at = nameEnd;
    while (at < trimmed.size() && SqlText::isSpace(trimmed[at])) ++at;
    static const std::pair<const char*, Op> OPERATORS[] = {
        {"<=", Op::LessEqual}, {">=", Op::GreaterEqual}, {"<>", Op::NotEqual}, {"!=", Op::NotEqual},
        {"==", Op::Equal},     {"=", Op::Equal},         {"<", Op::Less},       {">", Op::Greater}};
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
    if (!found) return std::nullopt;
    auto literal = SqlText::parseLiteral(trimmed.substr(at));
    if (!literal) return std::nullopt;
    term.literal = std::move(*literal);
    return term;
}

bool SqlCondition::holds(const DBValue& cell, Op op, const DBValue& literal) {
    if (cell.type == DBValue::Null || literal.type == DBValue::Null) return false;
    auto isNumber = [](const DBValue& v) { return v.type == DBValue::Integer || v.type == DBValue::Real; };
    int order;
    if (isNumber(cell) && isNumber(literal)) {
        if (cell.type == DBValue::Integer && literal.type == DBValue::Integer)
            order = cell.intValue < literal.intValue ? -1 : cell.intValue > literal.intValue ? 1 : 0;
        else {
            double a = cell.type == DBValue::Integer ? double(cell.intValue) : cell.realValue;
            double b = literal.type == DBValue::Integer ? double(literal.intValue) : literal.realValue;
            order = a < b ? -1 : a > b ? 1 : 0;
        }
    } else if (isNumber(cell) != isNumber(literal)) {
        order = isNumber(cell) ? -1 : 1;
    } else {
        int compared = cell.textValue.compare(literal.textValue);
        order = compared < 0 ? -1 : compared > 0 ? 1 : 0;
    }
    switch (op) {
    case Op::Equal: return order == 0;
    case Op::NotEqual: return order != 0;
    case Op::Less: return order < 0;
    case Op::LessEqual: return order <= 0;
    case Op::Greater: return order > 0;
    case Op::GreaterEqual: return order >= 0;
    }
    return false;
}

bool SqlCondition::matches(const DBRow& row) const {
    for (const Term& term : terms) {
        auto found = row.find(term.column);
        if (found == row.end() || !holds(found->second, term.op, term.literal)) return false;
    }
    return true;
}

} // namespace vesk::stdlib
