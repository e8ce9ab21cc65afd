// TOML text from values: the document form of tables and the one-line form.
#include "vsm/model/Toml.h"

#include <stdexcept>

namespace vsm {

namespace {

// Looks at the first element only. An empty array counts as a plain value, so it is written as
// `key = []`; treated as an array of tables it would produce no text at all.
bool isArrayOfTables(const TomlValue& value) {
    return value.isArray() && !value.asArray().empty() && value.asArray().front().isTable();
}

void writeDocument(const TomlValue& table, const std::string& pad, std::string& out);

// Appends one value to out. For an array it calls itself per element, with the separator placed
// before each element but the first, so 1, 2, 3 becomes `[1, 2, 3]` and an empty array `[]`.
void writeValue(const TomlValue& value, const std::string& pad, std::string& out) {
    switch (value.type()) {
        case TomlType::String: out += quoteTomlString(value.asString()); break;
        case TomlType::Integer: out += std::to_string(value.asInteger()); break;
        case TomlType::Boolean: out += value.asBoolean() ? "true" : "false"; break;
        case TomlType::Array: {
            out += '[';
            bool first = true;
            for (const TomlValue& element : value.asArray()) {
                if (!first) out += ", ";
                first = false;
                writeValue(element, pad, out);
            }
            out += ']';
            break;
        }
        case TomlType::Table: writeDocument(value, pad, out); break;
    }
}

// Goes over the table twice because TOML gives a `key = value` line to the nearest header above
// it. Plain values must therefore come before the first header, or they would be read as part of a
// subtable.
void writeDocument(const TomlValue& table, const std::string& pad, std::string& out) {
    for (const auto& [key, value] : table.asTable()) {
        if (value.isTable() || isArrayOfTables(value)) continue;
        out += pad + tomlKey(key) + " = ";
        writeValue(value, pad, out);
        out += '\n';
    }
    for (const auto& [key, value] : table.asTable()) {
        if (value.isTable()) {
            out += "\n[" + tomlKey(key) + "]\n";
            writeDocument(value, pad, out);
        } else if (isArrayOfTables(value)) {
            for (const TomlValue& element : value.asArray()) {
                out += "\n[[" + tomlKey(key) + "]]\n";
                writeValue(element, pad, out);
            }
        }
    }
}

// Keeps everything on one line, with table keys in sorted order: a table with b = 2 and a = 1
// gives `{ a = 1, b = 2 }`.
void writeInline(const TomlValue& value, std::string& out) {
    if (value.isArray()) {
        out += '[';
        bool first = true;
        for (const TomlValue& element : value.asArray()) {
            if (!first) out += ", ";
            first = false;
            writeInline(element, out);
        }
        out += ']';
    } else if (value.isTable()) {
        out += '{';
        bool first = true;
        for (const std::string& key : sortedKeys(value.asTable())) {
            out += first ? " " : ", ";
            first = false;
            out += tomlKey(key) + " = ";
            writeInline(value.asTable().at(key), out);
        }
        // first is still true when the table had no keys, which gives `{}` without inner spaces.
        out += first ? "}" : " }";
    } else {
        // Only strings, integers and booleans get here, so the pad is never used and can be empty.
        writeValue(value, "", out);
    }
}

}  // namespace

std::string TomlValue::serialize(int indent) const {
    // Must run before the cast below, which would turn -1 into a huge size_t.
    if (indent < 0) throw std::length_error("TOML indent must not be negative");
    std::string out;
    writeValue(*this, std::string(static_cast<size_t>(indent), ' '), out);
    return out;
}

std::string TomlValue::serializeInline() const {
    std::string out;
    writeInline(*this, out);
    return out;
}

}  // namespace vsm
