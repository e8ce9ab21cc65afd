#pragma once

#include "stdlib/data/DBValue.h"
#include "stdlib/data/SqlRefusal.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk::stdlib {

// One token of a statement, read by the rules of SQLite's own tokenizer.
struct SqlToken {
    enum class Kind {
        Word,        // a bare name or keyword, as written
        QuotedName,  // "name", `name` or [name]; `text` without the quotes
        String,      // 'text'; `text` without the quotes
        Blob,        // X'hex'; `text` holds the bytes
        Integer,     // decimal or 0x hexadecimal digits, as written
        Float,       // a number with a point or an exponent, as written
        Placeholder, // ?, ?NNN, :name, @name, $name, #name; `number` is the value it takes
        Value,       // a placeholder with its value bound
        Symbol,      // an operator or punctuation: ( ) , . * + - = == != <> < <= > >= and the rest
        End,         // past the last token of a statement
    };
    Kind kind = Kind::End;
    std::string text;
    // Where the token stands in its statement's text (for messages quoting the statement).
    size_t start = 0;
    size_t end = 0;
    char quote = 0;        // QuotedName: the opening quote
    size_t number = 0;     // Placeholder: the value number, from 1
    DBValue value;         // Value: the bound value

    // A bare word equal to `keyword` (upper case) in any letter case.
    bool is(const char* keyword) const;
    bool isSymbol(const char* symbol) const { return kind == Kind::Symbol && text == symbol; }
};

// One statement of a text: its tokens and its own text.
struct SqlStatement {
    std::string text;
    std::vector<SqlToken> tokens;
    // The largest placeholder number: how many values the statement takes.
    size_t placeholders = 0;
};

struct SqlLexer {
    // The statements of `sql`, split at ";" tokens (a ";" inside quotes or a comment splits
    // nothing); empty statements are left out. Whitespace and comments are skipped. Throws a
    // SqlRefusal for a token SQLite does not recognise (an unclosed quote, 12abc, X'4', a
    // stray character) and for a placeholder number out of range; with `unreadable`, the
    // refusal goes there instead, and the statements before the one that failed are given.
    static std::vector<SqlStatement> statements(const std::string& sql,
                                                std::optional<SqlRefusal>* unreadable = nullptr);
    // Gives each placeholder its value: from `values` (which must match the statement's count)
    // or, with none, NULL as SQLite leaves an unbound one. A NaN binds as NULL, as in SQLite.
    static void bind(SqlStatement& statement, const std::vector<DBValue>* values);

private:
    // Adds the statements of `sql` to `out` as each is complete; throws at the first token
    // that cannot be read.
    static void read(const std::string& sql, std::vector<SqlStatement>& out);
};

// Reads a statement's tokens from the front.
class SqlCursor {
public:
    explicit SqlCursor(const SqlStatement& statement) : statement(statement) {}

    const SqlToken& peek(size_t ahead = 0) const;
    const SqlToken& next();
    bool atEnd() const { return at >= statement.tokens.size(); }
    size_t position() const { return at; }
    // Consumes the next token when it is the bare word `keyword`.
    bool keyword(const char* keyword);
    // Consumes the words of `keywords` (separated by single spaces) when all of them follow.
    bool keywords(const char* keywords);
    bool symbol(const char* symbol);
    // The statement's text from the next token to its end, for messages.
    std::string rest() const;
    // The statement's text from token `from` up to the next token.
    std::string textSince(size_t from) const;

    // A table or column name: a bare word that SQLite does not reserve, or a quoted name.
    // Fails as SQLite does for a reserved word or anything else that is no name; refuses a
    // 'string' used as a name and a schema-qualified name.
    std::string name(const char* what);
    // A literal value: [+|-] number, 'text', X'blob', NULL, TRUE, FALSE, a bound value, or a
    // "double-quoted" word, which SQLite reads as a text where no column has that name (the
    // caller asks first). Nothing is consumed and nullopt is given when the next tokens are no
    // such literal. A hexadecimal literal that does not fit 64 bits fails as in SQLite.
    std::optional<DBValue> literal();

private:
    const SqlStatement& statement;
    size_t at = 0;
};

// Whether SQLite reserves the word (upper case): it cannot name a table or a column unquoted.
// (CAST and RAISE can, but mean something else in an expression.)
bool isReservedWord(const std::string& upper);
// A word that starts an expression rather than naming a column where an expression stands:
// CAST, RAISE, CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP.
bool isExpressionWord(const SqlToken& token);
// The value of a number token as SQLite gives it, negated when `negative`.
DBValue numberValue(const SqlToken& token, bool negative);

} // namespace vesk::stdlib
