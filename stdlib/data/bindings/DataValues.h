#pragma once

#include "runtime/native/NativeApi.h"
#include "stdlib/data/Csv.h"

#include <string>
#include <vector>

namespace vesk {

// Script values of the data modules: cells in and out as text.
struct DataValues {
    // The text a script value stands for in a cell. Floats keep the shortest digits that read
    // back to the same double (".0" added to whole numbers, as the language prints them).
    static std::string cellText(const Value& value);
    // How a null element becomes a cell: the text "null", or (data frames) an empty cell,
    // a missing value that the aggregates leave out.
    enum class Nulls { AsText, AsEmpty };
    // The elements of an Array argument as cell texts; empty for a missing argument or any
    // other kind.
    static std::vector<std::string> texts(const std::vector<Value>& args, size_t i, Nulls nulls = Nulls::AsText);
    // Rows from an Array of Arrays: a non-array element is an empty row; a non-array argument
    // gives no rows.
    static std::vector<std::vector<std::string>> rows(const std::vector<Value>& args, size_t i,
                                                      Nulls nulls = Nulls::AsText);
    // The first byte of a non-empty String argument, else ','.
    static char delimiter(const std::vector<Value>& args, size_t i);
    // Records as an Array of Arrays of Strings; each record is freed as it is converted.
    static Value table(Interpreter& interp, std::vector<std::vector<std::string>> records);
    // The records of CSV text straight into script arrays, one record at a time, so the text's
    // table never exists twice.
    static Value parseTable(Interpreter& interp, const std::string& text, char delimiter);
    // One record as an Array of Strings; the record's cells are moved out, its room kept.
    static Value record(Interpreter& interp, std::vector<std::string>& cells);
    // Runs `read`; a file that the library refuses to read (not regular, too large, a record
    // without end) becomes a script error that says why.
    template <typename Read> static auto refusalsThrown(Interpreter& interp, Read read) -> decltype(read()) {
        try {
            return read();
        } catch (const stdlib::FileRefused& refusal) {
            native::throwError(interp, refusal.what());
        }
    }
};

} // namespace vesk
