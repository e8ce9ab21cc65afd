/*
 * Formats rows into a reused line buffer and sends it to a file stream that stays open between
 * calls. The stream's error state is never cleared, so after one failed write the later ones fail
 * too.
 */
#include "stdlib/data/CsvWriter.h"

namespace vesk::stdlib {

CSVWriter::CSVWriter(std::string path, char delimiter) : path(std::move(path)), delimiter(delimiter) {
    stream.open(this->path, std::ios::binary | std::ios::trunc);
}

bool CSVWriter::flushLine() {
    stream.write(line.data(), std::streamsize(line.size()));
    line.clear();
    stream.flush();
    return bool(stream);
}

bool CSVWriter::writeRow(const CsvRecord& row) {
    if (!stream.is_open()) return false;
    line.clear();
    CSV::appendRecord(line, row, delimiter);
    return flushLine();
}

bool CSVWriter::writeRows(const CsvTable& rows) {
    if (rows.empty()) return true;
    if (!stream.is_open() || !stream) return false;
    line.clear();
    for (const CsvRecord& row : rows) {
        CSV::appendRecord(line, row, delimiter);
        // Large batches go out in pieces so the line buffer stays small.
        if (line.size() >= (1u << 16)) {
            stream.write(line.data(), std::streamsize(line.size()));
            line.clear();
            // Pieces sent before the failure may already be in the file, so false does not mean
            // that nothing was written.
            if (!stream) return false;
        }
    }
    return flushLine();
}

void CSVWriter::close() {
    if (stream.is_open()) stream.close();
}

} // namespace vesk::stdlib
