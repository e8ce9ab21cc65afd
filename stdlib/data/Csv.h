#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::stdlib {

using CsvRecord = std::vector<std::string>;
using CsvTable = std::vector<CsvRecord>;
using CsvObject = std::unordered_map<std::string, std::string>;

// The CSV text format: byte strings, one delimiter byte, double quotes for quoting, CR, LF or
// CR LF ending a record. Every byte string parses; nothing here throws on bad data.
class CSV {
public:
    static CsvTable parse(const std::string& text, char delimiter);
    // The first record names the columns; every later record becomes one map.
    static std::vector<CsvObject> parseObjects(const std::string& text, char delimiter);
    static std::string stringify(const CsvTable& table, char delimiter);
    static std::string stringifyObjects(const std::vector<CsvObject>& objects, const std::vector<std::string>& columns,
                                        char delimiter);
    // An unreadable file gives an empty table, as an empty one does; a file that is not
    // regular or too large throws FileRefused.
    static CsvTable read(const std::string& path, char delimiter);
    // The text of a CSV file as readWholeFile gives it, without a leading UTF-8 byte-order mark.
    static bool readText(const std::string& path, std::string& content);
    // Drops a UTF-8 byte-order mark from the start of `text`; true when there was one.
    static bool dropByteOrderMark(std::string& text);
    // True only when the whole text reached the file: opening, writing, flushing and closing
    // all succeeded.
    static bool write(const std::string& path, const CsvTable& table, char delimiter);

    // Reads one record of `text` starting at `position` into `record` (cleared first) and
    // returns the position just past its line end, or the text's length. At the end of the
    // text a record is kept only when it holds something, so `record` may come back empty.
    static size_t scanRecord(const std::string& text, size_t position, char delimiter, CsvRecord& record);
    // Appends one record and its LF to `out`.
    static void appendRecord(std::string& out, const CsvRecord& record, char delimiter);
};

// A field in its written form: quoted, with inner quotes doubled, when it holds the delimiter,
// a double quote, CR or LF; otherwise unchanged.
std::string escapeCSVField(const std::string& field, char delimiter);

// A file that a whole-file read will not take: one that is not a regular file (a FIFO or a
// device may never end; read those as a stream) or one larger than the limit.
class FileRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whole-file reads stop here: what is larger is refused rather than filling memory.
constexpr uint64_t MAX_WHOLE_FILE_BYTES = uint64_t(1) << 30;

// The whole content of a regular file read in binary mode; false (with errno set) when it
// cannot be opened or read. Throws FileRefused for a FIFO, a device or a socket, and for more
// than `limit` bytes; a directory reads as empty text.
bool readWholeFile(const std::string& path, std::string& content, uint64_t limit = MAX_WHOLE_FILE_BYTES);

} // namespace vesk::stdlib
