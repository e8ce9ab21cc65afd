#pragma once

namespace vsm {

// Tracks whether a left-to-right scan is inside a double-quoted string. Inside
// a string a backslash always takes the next byte, so `"a\\"` closes where it
// should and `"a\"b"` does not close early.
class TomlScanner {
public:
    // Feeds one byte; returns true when it is outside a string (the quote that
    // opens or closes a string counts as inside).
    bool feed(char c) {
        if (inString_) {
            if (escaped_) escaped_ = false;
            else if (c == '\\') escaped_ = true;
            else if (c == '"') inString_ = false;
            return false;
        }
        if (c == '"') {
            inString_ = true;
            return false;
        }
        return true;
    }
    bool inString() const { return inString_; }

private:
    bool inString_ = false;
    bool escaped_ = false;
};

}  // namespace vsm
