// CSV text, data frames and the in-memory SQL engine on arbitrary input: nothing may crash,
// and CSV that was written reads back as the same table.
#include "stdlib/data/Csv.h"
#include "stdlib/data/DataFrame.h"
#include "stdlib/data/MemoryConnection.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vesk::stdlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    char delimiter = char(data[0]);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    CsvTable table = CSV::parse(text, delimiter);
    // A delimiter that is itself a quote or a line end cannot round-trip: the written record
    // ends would read as field ends.
    bool plainDelimiter = delimiter != '"' && delimiter != '\r' && delimiter != '\n';
    if (plainDelimiter && CSV::parse(CSV::stringify(table, delimiter), delimiter) != table) std::abort();

    DataFrame frame = DataFrame::fromCSV(text.size() > 200 ? text : "\n" + text, delimiter);
    if (!frame.columns().empty()) {
        const std::string& name = frame.columns().front();
        frame.sortBy(name, true).filter(name, ">=", "5").describe();
        if (frame.sortBy(name, false).rowCount() != frame.rowCount()) std::abort();
        frame.toString();
    }

    MemoryConnection db("fuzz");
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string statement = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        db.execute(statement);
        db.query(statement);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    db.getTables();
    return 0;
}
