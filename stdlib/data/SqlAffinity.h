#pragma once

#include "stdlib/data/DBValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace vesk::stdlib {

// SQLite's value rules, which the in-memory engine follows so that it stores and compares
// values as SQLite does: the affinity a column takes from its declared type, the conversion a
// value gets when stored in such a column or compared with it, and the order of values.
enum class SqlAffinity { Blob, Text, Numeric, Integer, Real };

// The engine's own cell type for a blob, beside DBValue's four: SQLite keeps a blob apart from
// a text (no affinity converts it, it orders after every text, X'41' is not 'A'), and the
// engine hands it out as a Text of its bytes, as the SQLite connection does.
constexpr int32_t SQL_BLOB = 4;
inline DBValue sqlBlob(std::string bytes) {
    DBValue v;
    v.type = SQL_BLOB;
    v.textValue = std::move(bytes);
    return v;
}
inline DBValue handedOut(const DBValue& cell) {
    if (cell.type != SQL_BLOB) return cell;
    return DBValue::text(cell.textValue);
}

struct SqlValueRules {
    // By the words of the declared type, in SQLite's order: "INT" anywhere gives Integer
    // (so FLOATING POINT is Integer); then "CHAR", "CLOB" or "TEXT" Text; "BLOB" or no type
    // Blob; "REAL", "FLOA" or "DOUB" Real; anything else Numeric.
    static SqlAffinity affinityOf(const std::string& declaredType);
    // The value as a column of that affinity stores it.
    static DBValue stored(DBValue value, SqlAffinity affinity);
    // The value a literal is compared as against a column of that affinity: a number-like
    // text becomes a number beside a numeric column, a number becomes text beside a text one.
    static DBValue comparedAs(DBValue literal, SqlAffinity affinity);
    // A number written in decimal: [sign] digits [. digits] [e [sign] digits], or with the
    // digits after the point only. An integer beyond 64 bits is a real; nullopt when the
    // text is not of that form.
    static std::optional<DBValue> decimal(std::string_view text);
    // A text that SQLite reads as a number: `decimal` between optional blanks.
    static std::optional<DBValue> numericText(std::string_view text);
    // A real as SQLite writes it as text: 15 significant digits, always with a point
    // ("100.0", "1.0e+20", "0.333333333333333"), "Inf" and "-Inf" for the infinities.
    static std::string realText(double value);
    // SQLite's order of two non-NULL values: numbers (integers and reals compared exactly)
    // before texts, texts before blobs, texts and blobs byte by byte. Negative, zero or positive.
    static int compare(const DBValue& a, const DBValue& b);
};

} // namespace vesk::stdlib
