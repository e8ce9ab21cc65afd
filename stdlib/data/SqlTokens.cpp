/*
 * Cuts SQL text into statements of tokens, puts values in place of placeholders, and lets a parser
 * walk the tokens with a cursor. read goes over the bytes once and gathers tokens until a
 * semicolon or the end, where finish packs them into a statement that carries its own text.
 * SqlLexer::bind has to run before SqlCursor::literal meets a placeholder, since literal takes
 * only bound values. Text that cannot be read raises a SqlRefusal, which SqlLexer::statements
 * either passes on or hands back beside the statements finished before it.
 */
#include "stdlib/data/SqlTokens.h"

#include "stdlib/data/SqlAffinity.h"
#include "stdlib/data/SqlRefusal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vesk::stdlib {

namespace {

// SQLite's largest placeholder number.
constexpr size_t MAX_PLACEHOLDER = 32766;

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The cast matters where char is signed and such bytes are negative. Counting them as name bytes
// lets UTF-8 names through whole.
bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool startsName(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || isHigh(c); }
// A byte that continues a name, a number's tail or a placeholder's name.
bool isNameByte(char c) { return startsName(c) || isDigit(c) || c == '$'; }
// Expects a hex digit. Setting bit 0x20 lowers a letter: 'B' becomes 'b', which gives 11.
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

std::string upperCopy(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

[[noreturn]] void unrecognized(const std::string& sql, size_t start, size_t end) {
    failStatement("unrecognized token: \"" + sql.substr(start, end - start) + "\"");
}

// The end of a quoted run opening at `start` (quote doubled inside stands for one), and its
// text; npos when it does not close.
size_t closeQuote(const std::string& sql, size_t start, std::string& text) {
    char quote = sql[start];
    for (size_t i = start + 1; i < sql.size(); ++i) {
        if (sql[i] != quote) {
            text += sql[i];
            continue;
        }
        if (i + 1 < sql.size() && sql[i + 1] == quote) {
            text += quote;
            ++i;
            continue;
        }
        return i + 1;
    }
    return std::string::npos;
}

// The end of a number starting at `start`, and whether it is a Float; a tail of name bytes
// makes it unrecognised, as in SQLite (12abc, 1e).
size_t numberEnd(const std::string& sql, size_t start, SqlToken::Kind& kind) {
    size_t i = start;
    size_t n = sql.size();
    kind = SqlToken::Kind::Integer;
    // 0x without a hex digit after it is read on as the decimal 0, and its x is then refused as a
    // tail.
    if (sql[i] == '0' && i + 2 < n && (sql[i + 1] == 'x' || sql[i + 1] == 'X') && isHexDigit(sql[i + 2])) {
        for (i += 3; i < n && isHexDigit(sql[i]); ++i) {}
        return i;
    }
    while (i < n && isDigit(sql[i])) ++i;
    if (i < n && sql[i] == '.') {
        kind = SqlToken::Kind::Float;
        for (++i; i < n && isDigit(sql[i]); ++i) {}
    }
    // An e counts as an exponent only with a digit after it or after its sign; otherwise it is
    // left for the tail test below, which refuses 1e.
    if (i < n && (sql[i] == 'e' || sql[i] == 'E') &&
        ((i + 1 < n && isDigit(sql[i + 1])) ||
         (i + 2 < n && (sql[i + 1] == '+' || sql[i + 1] == '-') && isDigit(sql[i + 2])))) {
        kind = SqlToken::Kind::Float;
        for (i += 2; i < n && isDigit(sql[i]); ++i) {}
    }
    if (i < n && isNameByte(sql[i])) {
        size_t end = i;
        while (end < n && isNameByte(sql[end])) ++end;
        unrecognized(sql, start, end);
    }
    return i;
}

// The operators SQLite reads, longest first.
constexpr const char* SYMBOLS[] = {"->>", "==", "!=", "<>", "<=", ">=", "<<", ">>", "||", "->", "(", ")", ",", ".",
                                   "*",   "+",  "-",  "/",  "%",  "=",  "<",  ">",  "&",  "|",  "~"};

// One placeholder's number, by SQLite's rule: ?NNN takes NNN, a bare ? the one after the
// largest so far, and a named one the number its name got where it first stood.
struct Numbering {
    // Names are kept as written, with their first character, so :a and @a get numbers of their
    // own. ?5, ?, :a, :a are numbered 5, 6, 7, 7.
    std::vector<std::pair<std::string, size_t>> names;
    size_t largest = 0;

    size_t number(const std::string& written) {
        size_t number = 0;
        if (written[0] == '?' && written.size() > 1) {
            // Stops as soon as the number is too large, so a long run of digits cannot overflow
            // it.
            for (size_t i = 1; i < written.size() && number <= MAX_PLACEHOLDER; ++i)
                number = number * 10 + size_t(written[i] - '0');
            if (number < 1 || number > MAX_PLACEHOLDER)
                failStatement("placeholder " + written + " is not between ?1 and ?" + std::to_string(MAX_PLACEHOLDER));
        } else if (written[0] == '?') {
            number = largest + 1;
        } else {
            for (const auto& [known, knownNumber] : names)
                if (known == written) number = knownNumber;
            if (number == 0) names.emplace_back(written, number = largest + 1);
        }
        if (number > MAX_PLACEHOLDER) failStatement("more than " + std::to_string(MAX_PLACEHOLDER) + " placeholders");
        // Gaps count: ?5 on its own leaves 5 here, and bind then expects five values.
        largest = std::max(largest, number);
        return number;
    }
};

// Closes the statement being gathered and leaves tokens and numbering empty for the next, so
// placeholders count from 1 in each statement.
void finish(const std::string& sql, std::vector<SqlToken>& tokens, Numbering& numbering,
            std::vector<SqlStatement>& out) {
    // A lone semicolon or a comment gives no statement.
    if (tokens.empty()) return;
    SqlStatement statement;
    size_t from = tokens.front().start;
    statement.text = sql.substr(from, tokens.back().end - from);
    for (SqlToken& token : tokens) {
        // Offsets become relative to the statement's own text, which rest and textSince cut from:
        // in SELECT 1; SELECT 2 the second SELECT moves from 10 to 0.
        token.start -= from;
        token.end -= from;
    }
    statement.tokens = std::move(tokens);
    statement.placeholders = numbering.largest;
    out.push_back(std::move(statement));
    tokens.clear();
    numbering = Numbering();
}

} // namespace

// keyword has to be given in upper case, as only the token's letters are raised. A quoted name is
// no keyword, whatever its text.
bool SqlToken::is(const char* keyword) const {
    if (kind != Kind::Word || text.size() != std::strlen(keyword)) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != keyword[i]) return false;
    }
    return true;
}

// read appends straight to out, so the statements finished before an unreadable token are still
// returned when `unreadable` is given; without it the refusal goes on to the caller.
std::vector<SqlStatement> SqlLexer::statements(const std::string& sql, std::optional<SqlRefusal>* unreadable) {
    std::vector<SqlStatement> out;
    try {
        read(sql, out);
    } catch (SqlRefusal& refusal) {
        if (!unreadable) throw;
        *unreadable = std::move(refusal);
    }
    return out;
}

// The order of the branches matters: comments come before the symbols - and /, X'..' before names,
// and .5 before the symbol dot.
void SqlLexer::read(const std::string& sql, std::vector<SqlStatement>& out) {
    std::vector<SqlToken> tokens;
    Numbering numbering;
    size_t n = sql.size();
    for (size_t i = 0; i < n;) {
        char c = sql[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t line = sql.find('\n', i);
            i = line == std::string::npos ? n : line + 1;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t close = sql.find("*/", i + 2);
            // An unclosed block comment runs to the end of the text.
            i = close == std::string::npos ? n : close + 2;
            continue;
        }
        if (c == ';') {
            finish(sql, tokens, numbering, out);
            ++i;
            continue;
        }
        SqlToken token;
        token.start = i;
        if (c == '\'' || c == '"' || c == '`') {
            size_t end = closeQuote(sql, i, token.text);
            if (end == std::string::npos) unrecognized(sql, i, n);
            token.kind = c == '\'' ? SqlToken::Kind::String : SqlToken::Kind::QuotedName;
            token.quote = c;
            i = end;
        } else if (c == '[') {
            size_t close = sql.find(']', i + 1);
            if (close == std::string::npos) unrecognized(sql, i, n);
            token.kind = SqlToken::Kind::QuotedName;
            token.quote = c;
            token.text = sql.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if ((c == 'x' || c == 'X') && i + 1 < n && sql[i + 1] == '\'') {
            size_t end = i + 2;
            while (end < n && isHexDigit(sql[end])) ++end;
            // The x and the quote are two bytes, so an even distance means an even count of
            // digits: X'41' gives 4, while X'4' gives 3 and is refused.
            if (end >= n || sql[end] != '\'' || (end - i) % 2 != 0) {
                while (end < n && sql[end] != '\'') ++end;
                unrecognized(sql, i, std::min(end + 1, n));
            }
            token.kind = SqlToken::Kind::Blob;
            for (size_t h = i + 2; h < end; h += 2) token.text += char(hexValue(sql[h]) * 16 + hexValue(sql[h + 1]));
            i = end + 1;
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(sql[i + 1]))) {
            size_t end = numberEnd(sql, i, token.kind);
            token.text = sql.substr(i, end - i);
            i = end;
        } else if (c == '?') {
            size_t end = i + 1;
            while (end < n && isDigit(sql[end])) ++end;
            token.kind = SqlToken::Kind::Placeholder;
            token.text = sql.substr(i, end - i);
            token.number = numbering.number(token.text);
            i = end;
        } else if (c == ':' || c == '@' || c == '$' || c == '#') {
            size_t end = i + 1;
            // Counts name bytes apart from ::, so that $:: alone is refused as having no name.
            size_t named = 0;
            while (end < n) {
                if (isNameByte(sql[end])) {
                    ++named;
                    ++end;
                } else if (sql[end] == '(' && named > 0) {
                    // A Tcl-style name with an argument: $a(b), as one placeholder.
                    size_t close = end + 1;
                    while (close < n && !isSpace(sql[close]) && sql[close] != ')') ++close;
                    if (close >= n || sql[close] != ')') unrecognized(sql, i, close);
                    end = close + 1;
                    break;
                } else if (sql[end] == ':' && end + 1 < n && sql[end + 1] == ':') {
                    end += 2;
                } else {
                    break;
                }
            }
            if (named == 0) failStatement("placeholder " + sql.substr(i, end - i) + " without a name");
            token.kind = SqlToken::Kind::Placeholder;
            token.text = sql.substr(i, end - i);
            token.number = numbering.number(token.text);
            i = end;
        } else if (startsName(c)) {
            size_t end = i + 1;
            while (end < n && isNameByte(sql[end])) ++end;
            token.kind = SqlToken::Kind::Word;
            token.text = sql.substr(i, end - i);
            i = end;
        } else {
            const char* found = nullptr;
            for (const char* symbol : SYMBOLS)
                if (sql.compare(i, std::strlen(symbol), symbol) == 0) {
                    found = symbol;
                    break;
                }
            // No symbol starts here, as with a ! that no = follows.
            if (!found) unrecognized(sql, i, i + 1);
            token.kind = SqlToken::Kind::Symbol;
            token.text = found;
            i += token.text.size();
        }
        token.end = i;
        tokens.push_back(std::move(token));
    }
    // The last statement needs no semicolon.
    finish(sql, tokens, numbering, out);
}

// Replaces placeholders by their values in place, before a cursor reads the statement. Without
// values each placeholder becomes NULL; with them the count must equal the largest placeholder
// number. The tokens change kind, so a later call finds nothing left to replace.
void SqlLexer::bind(SqlStatement& statement, const std::vector<DBValue>* values) {
    if (values && values->size() != statement.placeholders)
        failStatement(std::to_string(values->size()) + " values given for " + std::to_string(statement.placeholders) +
                      " placeholders");
    for (SqlToken& token : statement.tokens) {
        if (token.kind != SqlToken::Kind::Placeholder) continue;
        token.kind = SqlToken::Kind::Value;
        token.value = values ? (*values)[token.number - 1] : DBValue();
        // compare would find a NaN equal to every real, as neither < nor > holds for it, so it
        // becomes NULL here.
        if (token.value.type == DBValue::Real && std::isnan(token.value.realValue)) token.value = DBValue();
    }
}

// Expects the word in upper case. SqlCursor::name rejects these as bare names but takes them in
// double quotes, backquotes or brackets, since it looks up only Word tokens here.
bool isReservedWord(const std::string& upper) {
    static const char* const RESERVED[] = {
        "ADD", "ALL", "ALTER", "AND", "AS", "AUTOINCREMENT", "BETWEEN", "CASE", "CHECK", "COLLATE", "COMMIT",
        "CONSTRAINT", "CREATE", "DEFAULT", "DEFERRABLE", "DELETE", "DISTINCT", "DROP", "ELSE", "ESCAPE", "EXCEPT",
        "EXISTS", "FOREIGN", "FROM", "GROUP", "HAVING", "IN", "INDEX", "INSERT", "INTERSECT", "INTO", "IS", "ISNULL",
        "JOIN", "LIMIT", "NOT", "NOTHING", "NOTNULL", "NULL", "ON", "OR", "ORDER", "PRIMARY", "REFERENCES",
        "RETURNING", "SELECT", "SET", "TABLE", "THEN", "TO", "TRANSACTION", "UNION", "UNIQUE", "UPDATE", "USING",
        "VALUES", "WHEN", "WHERE"};
    for (const char* word : RESERVED)
        if (upper == word) return true;
    return false;
}

// These words are missing from the reserved list, so SqlCursor::name takes them; a condition has
// to test for them separately to avoid reading an expression as a name.
bool isExpressionWord(const SqlToken& token) {
    return token.is("CAST") || token.is("RAISE") || token.is("CURRENT_DATE") || token.is("CURRENT_TIME") ||
           token.is("CURRENT_TIMESTAMP");
}

// The sign goes into the text before it is read, because -9223372036854775808 fits 64 bits while
// its digits alone would be read as a real.
DBValue numberValue(const SqlToken& token, bool negative) {
    const std::string& text = token.text;
    if (token.kind == SqlToken::Kind::Integer && text.size() > 2 && (text[1] == 'x' || text[1] == 'X')) {
        size_t first = 2;
        while (first < text.size() && text[first] == '0') ++first;
        uint64_t bits = 0;
        for (size_t i = first; i < text.size(); ++i) bits = bits << 4 | uint64_t(hexValue(text[i]));
        // The 64 bits are taken as two's complement, so 0xFFFFFFFFFFFFFFFF is -1.
        auto value = static_cast<int64_t>(bits);
        // Leading zeros do not count towards the 16 digits. The smallest integer has no positive
        // counterpart, so its negation is refused.
        if (text.size() - first > 16 || (negative && value == std::numeric_limits<int64_t>::min()))
            failStatement("hex literal too big: " + std::string(negative ? "-" : "") + text);
        return DBValue::integer(negative ? -value : value);
    }
    // The form is the tokenizer's, so the reading succeeds.
    return *SqlValueRules::decimal((negative ? "-" : "") + text);
}

// Past the last token this gives a shared End token, so callers can look ahead without checking
// the length. Otherwise the reference points into the statement and lasts only as long as its
// tokens.
const SqlToken& SqlCursor::peek(size_t ahead) const {
    static const SqlToken END;
    size_t index = at + ahead;
    if (index >= statement.tokens.size()) {
        return END;
    }
    return statement.tokens[index];
}

const SqlToken& SqlCursor::next() {
    const SqlToken& token = peek();
    if (!atEnd()) ++at;
    return token;
}

bool SqlCursor::keyword(const char* word) {
    if (!peek().is(word)) return false;
    ++at;
    return true;
}

// Takes all the words or none, so after a false the caller can try another form from the same
// place. Words are split at single spaces; two in a row would ask for an empty word, which no
// token matches.
bool SqlCursor::keywords(const char* words) {
    std::string all = words;
    std::vector<std::string> wanted;
    for (size_t start = 0; start <= all.size();) {
        size_t space = all.find(' ', start);
        if (space == std::string::npos) space = all.size();
        wanted.push_back(all.substr(start, space - start));
        start = space + 1;
    }
    for (size_t i = 0; i < wanted.size(); ++i)
        if (!peek(i).is(wanted[i].c_str())) return false;
    at += wanted.size();
    return true;
}

bool SqlCursor::symbol(const char* text) {
    if (!peek().isSymbol(text)) return false;
    ++at;
    return true;
}

std::string SqlCursor::rest() const { return atEnd() ? std::string() : statement.text.substr(peek().start); }

// Gives the text from token `from` to the last one taken, with its spacing as written; empty when
// nothing has been taken since.
std::string SqlCursor::textSince(size_t from) const {
    if (from >= statement.tokens.size()) return std::string();
    size_t start = statement.tokens[from].start;
    size_t end = at > from ? statement.tokens[at - 1].end : start;
    return statement.text.substr(start, end - start);
}

std::string SqlCursor::name(const char* what) {
    const SqlToken& token = peek();
    if (token.kind == SqlToken::Kind::End) failStatement("incomplete input");
    std::string found;
    if (token.kind == SqlToken::Kind::QuotedName) {
        found = token.text;
    } else if (token.kind == SqlToken::Kind::Word && !isReservedWord(upperCopy(token.text))) {
        found = token.text;
    } else if (token.kind == SqlToken::Kind::String) {
        refuseUnsupported(std::string("the ") + what + " " + token.text);
    } else {
        failStatement("near \"" + token.text + "\": syntax error");
    }
    // Checked before the cursor moves, so the message starts at the name. Qualified names such as
    // main.t are not read.
    if (peek(1).isSymbol(".")) refuseUnsupported(std::string("the ") + what + " " + rest());
    ++at;
    return found;
}

// Moves the cursor only on success, so a caller can still look at the token that was refused. A
// placeholder gives a value only after SqlLexer::bind.
std::optional<DBValue> SqlCursor::literal() {
    size_t from = at;
    size_t signs = 0;
    bool negative = false;
    while (peek(signs).isSymbol("-") || peek(signs).isSymbol("+")) negative ^= peek(signs++).text == "-";
    const SqlToken& token = peek(signs);
    bool number = token.kind == SqlToken::Kind::Integer || token.kind == SqlToken::Kind::Float;
    // Signs go only on a number, and only one: -(-x) is arithmetic, which is not done here.
    if (signs > 1 || (signs == 1 && !number)) return std::nullopt;
    std::optional<DBValue> value;
    if (number) value = numberValue(token, negative);
    else if (token.kind == SqlToken::Kind::String) value = DBValue::text(token.text);
    else if (token.kind == SqlToken::Kind::Blob) value = sqlBlob(token.text);
    else if (token.kind == SqlToken::Kind::Value) value = token.value;
    else if (token.kind == SqlToken::Kind::QuotedName && token.quote == '"') value = DBValue::text(token.text);
    else if (token.is("NULL")) value = DBValue();
    else if (token.is("TRUE")) value = DBValue::integer(1);
    else if (token.is("FALSE")) value = DBValue::integer(0);
    // -5 is two tokens, the sign and the number.
    if (value) at = from + signs + 1;
    return value;
}

} // namespace vesk::stdlib
