#include "stdlib/data/Csv.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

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
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string escapeCSVField(const std::string& field, char delimiter) {
    std::string out;
    appendField(out, field, delimiter);
    return out;
}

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
                field.clear();
            } else {
                if (c == '\r' && position < size && bytes[position] == '\n') ++position;
                record.push_back(std::move(field));
                return position;
            }
        } else {
            const void* quote = std::memchr(bytes + position, '"', size - position);
            size_t end = quote ? size_t(static_cast<const char*>(quote) - bytes) : size;
            field.append(bytes + position, end - position);
            position = end;
            if (position >= size) break;
            if (position + 1 < size && bytes[position + 1] == '"') {
                field += '"';
                position += 2;
            } else {
                quoted = false;
                ++position;
            }
        }
    }
    if (!field.empty() || !record.empty()) record.push_back(std::move(field));
    return size;
}

CsvTable CSV::parse(const std::string& text, char delimiter) {
    CsvTable table;
    size_t position = 0;
    size_t width = 0;
    while (position < text.size()) {
        CsvRecord record;
        record.reserve(width);
        position = scanRecord(text, position, delimiter, record);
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

bool readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // The size is only a hint (a directory, a device or a growing file may say otherwise):
    // reading goes on in chunks until the end or an error.
    struct stat status {};
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        content.reserve(size_t(status.st_size));
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) content.clear();
    return !failed;
}

CsvTable CSV::read(const std::string& path, char delimiter) {
    std::string content;
    if (!readWholeFile(path, content)) return {};
    return parse(content, delimiter);
}

bool CSV::write(const std::string& path, const CsvTable& table, char delimiter) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    std::string text = stringify(table, delimiter);
    out.write(text.data(), std::streamsize(text.size()));
    out.flush();
    bool written = bool(out);
    out.close();
    return written && bool(out);
}

} // namespace vesk::stdlib
