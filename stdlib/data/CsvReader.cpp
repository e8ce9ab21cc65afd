#include "stdlib/data/CsvReader.h"

namespace vesk::stdlib {

std::shared_ptr<CSVReader> CSVReader::fromFile(const std::string& path, char delimiter) {
    std::string content;
    if (!readWholeFile(path, content)) content.clear();
    return std::make_shared<CSVReader>(std::move(content), delimiter);
}

CsvRecord CSVReader::next() {
    CsvRecord record;
    if (!hasNext()) return record;
    position = CSV::scanRecord(text, position, delimiter, record);
    return record;
}

const CsvRecord& CSVReader::headers() {
    if (headersRead) return headerRecord;
    headersRead = true;
    size_t saved = position;
    position = 0;
    headerRecord = next();
    position = saved;
    return headerRecord;
}

CsvTable CSVReader::readAll() {
    CsvTable table;
    while (hasNext()) {
        CsvRecord record = next();
        if (!record.empty()) table.push_back(std::move(record));
    }
    return table;
}

} // namespace vesk::stdlib
