// CSV text, data frames and the in-memory SQL engine on arbitrary input: nothing may crash,
// CSV that was written reads back as the same table, a reader hands out the records that
// parsing gives, and a value bound to a placeholder reads back as the same value.
#include "stdlib/data/Csv.h"
#include "stdlib/data/CsvReader.h"
#include "stdlib/data/DataFrame.h"
#include "stdlib/data/MemoryConnection.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

    CSVReader reader(text, delimiter);
    if (reader.readAll() != table) std::abort();

    std::string piece = text.substr(0, 64);
    {
        MemoryConnection bound("bound");
        bound.execute("CREATE TABLE r (t, x)");
        double real = 0;
        if (size >= 9) std::memcpy(&real, data + 1, sizeof real);
        DBValues values{DBValue::text(piece), DBValue::real(real)};
        if (bound.execute("INSERT INTO r VALUES (?, ?)", &values) != 1) std::abort();
        DBRow row = bound.query("SELECT t, x FROM r").at(0);
        if (row["t"].type != DBValue::Text || row["t"].textValue != piece) std::abort();
        // NaN is stored as NULL, as SQLite stores it.
        bool same = real != real ? row["x"].type == DBValue::Null
                                 : row["x"].type == DBValue::Real && row["x"].realValue == real;
        if (!same) std::abort();
    }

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
        DBValues values{DBValue::text(piece), DBValue::integer(int64_t(size)), DBValue()};
        db.execute(statement, &values);
        db.query(statement, &values);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    db.getTables();
    return 0;
}
