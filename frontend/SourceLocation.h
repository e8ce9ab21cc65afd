#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace vesk {

// The path of a source file, interned for the life of the process: every token,
// node and diagnostic of a file shares one copy, and copying a location copies a pointer.
class FilePath {
public:
    FilePath();
    FilePath(std::string_view path);
    FilePath(const std::string& path) : FilePath(std::string_view(path)) {}
    FilePath(const char* path) : FilePath(std::string_view(path)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    const char* c_str() const { return text_->c_str(); }
    bool empty() const { return text_->empty(); }

    // Interned: equal paths share one string.
    bool operator==(const FilePath& other) const { return text_ == other.text_; }
    bool operator==(std::string_view other) const { return *text_ == other; }

private:
    const std::string* text_;
};

inline std::ostream& operator<<(std::ostream& out, const FilePath& path) { return out << path.str(); }
inline std::string operator+(const std::string& lhs, const FilePath& rhs) { return lhs + rhs.str(); }
inline std::string operator+(const char* lhs, const FilePath& rhs) { return lhs + rhs.str(); }
inline std::string operator+(const FilePath& lhs, const std::string& rhs) { return lhs.str() + rhs; }
inline std::string operator+(const FilePath& lhs, const char* rhs) { return lhs.str() + rhs; }

// Where a token, node or diagnostic stands: line and column count from 1 (columns in bytes),
// offset counts from 0, length in bytes (0 at the end of the text).
struct SourceLocation {
    FilePath file;
    uint64_t line = 1;
    uint64_t column = 1;
    uint64_t offset = 0;
    uint64_t length = 0;

    SourceLocation() = default;
    SourceLocation(FilePath file, uint64_t line, uint64_t column, uint64_t offset, uint64_t length)
        : file(file), line(line), column(column), offset(offset), length(length) {}
};

} // namespace vesk
