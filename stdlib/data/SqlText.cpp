/*
 * Trims SQL text and changes its case, knows the row id names, and reads a list of literals. Only
 * ASCII letters change case, so the bytes of other UTF-8 characters pass through. parseValues
 * leaves the reading to SqlLexer and SqlCursor.
 */
#include "stdlib/data/SqlText.h"

#include "stdlib/data/SqlTokens.h"

namespace vesk::stdlib {

namespace {

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';'; }

} // namespace

std::string SqlText::trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string SqlText::upper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string SqlText::folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool SqlText::isRowIdName(const std::string& name) {
    std::string lower = folded(name);
    return lower == "rowid" || lower == "oid" || lower == "_rowid_";
}

std::optional<std::vector<DBValue>> SqlText::parseValues(const std::string& text) {
    try {
        std::vector<SqlStatement> statements = SqlLexer::statements(text);
        // Empty text gives no statement and a semicolon between literals gives several; both are
        // refused.
        if (statements.size() != 1) return std::nullopt;
        SqlCursor in(statements.front());
        std::vector<DBValue> values;
        // A literal has to follow each comma, so "1," gives nullopt.
        do {
            auto value = in.literal();
            if (!value) return std::nullopt;
            values.push_back(std::move(*value));
        } while (in.symbol(","));
        if (!in.atEnd()) return std::nullopt;
        return values;
    } catch (const SqlRefusal&) {
        // An unreadable token, such as an unclosed quote, ends here like any other bad list.
        return std::nullopt;
    }
}

} // namespace vesk::stdlib
