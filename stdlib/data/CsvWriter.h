#pragma once

#include "stdlib/data/Csv.h"

#include <fstream>
#include <string>

namespace vesk::stdlib {

// Writes rows to one file, creating or truncating it when made. Each successful call has
// reached the file when it returns, so a full disk shows in the result of the call that met it.
class CSVWriter {
public:
    CSVWriter(std::string path, char delimiter);
    ~CSVWriter() { close(); }
    CSVWriter(const CSVWriter&) = delete;
    CSVWriter& operator=(const CSVWriter&) = delete;

    // Whether the file was opened (errno says why it was not).
    bool isOpen() const { return stream.is_open(); }
    bool writeRow(const CsvRecord& row);
    // Stops at the first failure; an empty list is true even on a closed writer.
    bool writeRows(const CsvTable& rows);
    void close();

private:
    bool flushLine();

    std::string path;
    char delimiter;
    std::ofstream stream;
    std::string line;
};

} // namespace vesk::stdlib
