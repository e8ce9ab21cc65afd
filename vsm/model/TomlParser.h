#pragma once

#include "vsm/model/Toml.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vsm {

// The scanner under the TOML reader: keys and values of the subset vsm
// reads, with the line and column of every refusal ("Line 3, column 9: ...").
class TomlParser {
public:
    TomlParser(const std::string& text, std::string* error) : text_(text), error_(error) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    void advance();
    size_t line() const { return line_; }
    size_t column() const { return pos_ - lineStart_ + 1; }
    size_t offset() const { return pos_; }

    // A UTF-8 byte-order mark at the start of the text is no part of the document.
    void skipByteOrderMark() {
        if (pos_ == 0 && text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = lineStart_ = 3;
    }
    // Spaces and tabs (and the carriage return of a CR LF line end).
    void skipBlank();
    // Blanks, comments and line ends, as between the elements of an array.
    bool skipBlankLines();
    // From a "#" to the end of its line; false on a control character.
    bool skipComment();
    // Blanks, an optional comment, then the line end or the end of the text.
    bool endOfLine();
    bool expect(char c, const std::string& what);

    // A key of one or more parts joined by dots, each bare or quoted.
    bool key(std::vector<std::string>& parts);
    // One value; `owner` names what it belongs to in messages.
    bool value(TomlValue& out, int depth, const std::string& owner);

    bool fail(const std::string& message) { return failAt(line_, column(), message); }
    bool failAt(size_t line, size_t column, const std::string& message);

private:
    bool simpleKey(std::string& out);
    void openString(bool multiLine);
    // At a quote: true (having read past it) when it closes the string.
    bool closesString(char quote, bool multiLine, std::string& out);
    bool basicString(std::string& out, bool multiLine);
    bool literalString(std::string& out, bool multiLine);
    bool escape(std::string& out);
    bool integer(TomlValue& out, const std::string& owner);
    bool array(TomlValue& out, int depth, const std::string& owner);
    bool inlineTable(TomlValue& out, int depth, const std::string& owner);

    const std::string& text_;
    std::string* error_;
    size_t pos_ = 0;
    size_t line_ = 1;
    size_t lineStart_ = 0;
};

// Dotted text of a key's parts, quoting the parts that are not bare.
std::string joinKey(const std::vector<std::string>& parts);

}  // namespace vsm
