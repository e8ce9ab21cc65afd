/*
 * Turns CSV text into records and back, and moves whole files to and from memory for that purpose.
 * Parsing repeats scanRecord from the position it last returned until the text is used up;
 * parseObjects then pairs the cells with the names in the first record. Writing passes each field
 * through appendField, which quotes just the bytes the scanner would otherwise take as syntax.
 * File reads go through readWholeFile, which reports ordinary failures by false and errno but
 * throws for files it refuses. No state is kept between calls.
 */
#include "stdlib/data/Csv.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::stdlib {

namespace {

bool needsQuotes(const std::string& field, char delimiter) {
    for (char c : field)
        if (c == delimiter || c == '"' || c == '\n' || c == '\r') return true;
    return false;
}

void appendField(std::string& out, const std::string& field, char delimiter) {
    if (!needsQuotes(field, delimiter)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // An inner quote is written twice, so a"b becomes "a""b" and the scanner can tell it from
        // the closing quote.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string refusalOf(const std::string& path, const std::string& why) { return "cannot read " + path + ": " + why; }

} // namespace

std::string escapeCSVField(const std::string& field, char delimiter) {
    std::string out;
    appendField(out, field, delimiter);
    return out;
}

// A two-state scan: outside quotes the special bytes act, inside them only a quote does. A quote
// switches state anywhere in a field, not just at its start, so ab"c,d"e reads as the single field
// abc,de.
size_t CSV::scanRecord(const std::string& text, size_t position, char delimiter, CsvRecord& record) {
    record.clear();
    const char* bytes = text.data();
    const size_t size = text.size();
    std::string field;
    bool quoted = false;
    while (position < size) {
        if (!quoted) {
            // Copy the run of plain bytes at once; the first special byte decides what follows,
            // tested as quote, delimiter, CR, LF so a delimiter equal to one of them takes that
            // byte's first role.
            size_t start = position;
            while (position < size) {
                char c = bytes[position];
                if (c == '"' || c == delimiter || c == '\r' || c == '\n') break;
                ++position;
            }
            field.append(bytes + start, position - start);
            if (position >= size) break;
            char c = bytes[position++];
            if (c == '"') {
                quoted = true;
            } else if (c == delimiter) {
                record.push_back(std::move(field));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // field is collected in it.
                field.clear();
            } else {
                // CR LF counts as one line end; without this step its LF would start another
                // record.
                if (c == '\r' && position < size && bytes[position] == '\n') ++position;
                // The field is pushed even when empty, so a blank line gives a record of one empty
                // field, not an empty record.
                record.push_back(std::move(field));
                return position;
            }
        } else {
            // Delimiters and line ends are data here, so the search can jump straight to the next
            // quote.
            const void* quote = std::memchr(bytes + position, '"', size - position);
            size_t end = quote ? size_t(static_cast<const char*>(quote) - bytes) : size;
            field.append(bytes + position, end - position);
            position = end;
            // A quote that is never closed takes the rest of the text as its field.
            if (position >= size) break;
            // Two quotes in a row stand for one and leave the quoted state on; a single one ends
            // it.
            if (position + 1 < size && bytes[position + 1] == '"') {
                field += '"';
                position += 2;
            } else {
                quoted = false;
                ++position;
            }
        }
    }
    // The text ended without a line end. After "a," the record already holds a, so the empty last
    // field is kept and the result is two fields; with nothing collected, no record is made.
    if (!field.empty() || !record.empty()) record.push_back(std::move(field));
    return size;
}

CsvTable CSV::parse(const std::string& text, char delimiter) {
    CsvTable table;
    size_t position = 0;
    size_t width = 0;
    while (position < text.size()) {
        CsvRecord record;
        // The previous record's width is a good guess for this one and saves regrowing the vector.
        record.reserve(width);
        position = scanRecord(text, position, delimiter, record);
        // Just the scan that reaches the end of the text can come back empty, so blank lines are
        // not skipped here.
        if (record.empty()) continue;
        width = record.size();
        table.push_back(std::move(record));
    }
    return table;
}

std::vector<CsvObject> CSV::parseObjects(const std::string& text, char delimiter) {
    CsvTable table = parse(text, delimiter);
    std::vector<CsvObject> objects;
    if (table.size() < 2) return objects;
    const CsvRecord& names = table[0];
    objects.reserve(table.size() - 1);
    for (size_t r = 1; r < table.size(); ++r) {
        CsvObject object;
        // Cells beyond the names are dropped, and names beyond the cells get no key. When a name
        // occurs twice, the later cell replaces the earlier one.
        for (size_t j = 0; j < names.size() && j < table[r].size(); ++j) object[names[j]] = std::move(table[r][j]);
        objects.push_back(std::move(object));
    }
    return objects;
}

void CSV::appendRecord(std::string& out, const CsvRecord& record, char delimiter) {
    for (size_t i = 0; i < record.size(); ++i) {
        if (i) out += delimiter;
        appendField(out, record[i], delimiter);
    }
    out += '\n';
}

std::string CSV::stringify(const CsvTable& table, char delimiter) {
    std::string out;
    for (const CsvRecord& record : table) appendRecord(out, record, delimiter);
    return out;
}

std::string CSV::stringifyObjects(const std::vector<CsvObject>& objects, const std::vector<std::string>& columns,
                                  char delimiter) {
    std::string out;
    appendRecord(out, columns, delimiter);
    // One record is reused for all objects; this is sound because the loop assigns each slot
    // again, with an empty string for a missing key.
    CsvRecord record(columns.size());
    for (const CsvObject& object : objects) {
        for (size_t i = 0; i < columns.size(); ++i) {
            auto found = object.find(columns[i]);
            record[i] = found == object.end() ? std::string() : found->second;
        }
        appendRecord(out, record, delimiter);
    }
    return out;
}

bool readWholeFile(const std::string& path, std::string& content, uint64_t limit) {
    content.clear();
    // c_str() would end at the NUL byte and open a different, shorter path.
    if (path.find('\0') != std::string::npos) {
        errno = ENOENT;
        return false;
    }
    // Opened without waiting, so that a FIFO without a writer is refused, not waited on.
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        ::close(fd);
        return true;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw FileRefused(refusalOf(path, "not a regular file (read a FIFO or a device as a stream)"));
    }
    // Always throws, so the code after a call runs only when the size is within the limit.
    auto tooLarge = [&] {
        ::close(fd);
        content.clear();
        throw FileRefused(refusalOf(path, "larger than the limit of " + std::to_string(limit) + " bytes"));
    };
    // Tested before reserve, so an oversized file costs no memory.
    if (uint64_t(status.st_size) > limit) tooLarge();
    // The size is only a hint (a file may grow while it is read, and /proc files say 0).
    content.reserve(size_t(status.st_size));
    char chunk[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // close may change errno, so the read's error is saved and put back for the caller.
            int error = errno;
            ::close(fd);
            content.clear();
            errno = error;
            return false;
        }
        if (got == 0) break;
        // Checked again for each chunk, since the bytes read can exceed the size that fstat gave.
        // Exactly `limit` bytes still pass.
        if (content.size() + size_t(got) > limit) tooLarge();
        content.append(chunk, size_t(got));
    }
    ::close(fd);
    return true;
}

bool CSV::dropByteOrderMark(std::string& text) {
    // compare takes at most the bytes there are, so a text shorter than three bytes simply
    // differs.
    if (text.compare(0, 3, "\xEF\xBB\xBF") != 0) return false;
    text.erase(0, 3);
    return true;
}

bool CSV::readText(const std::string& path, std::string& content) {
    if (!readWholeFile(path, content)) return false;
    dropByteOrderMark(content);
    return true;
}

CsvTable CSV::read(const std::string& path, char delimiter) {
    std::string content;
    if (!readText(path, content)) return {};
    return parse(content, delimiter);
}

bool CSV::write(const std::string& path, const CsvTable& table, char delimiter) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    std::string text = stringify(table, delimiter);
    out.write(text.data(), std::streamsize(text.size()));
    // Flushing pushes buffered bytes out now, so a failure shows in the stream state read next;
    // close can fail on its own and is tested after it.
    out.flush();
    bool written = bool(out);
    out.close();
    return written && bool(out);
}

} // namespace vesk::stdlib
