/*
 * Walks a line as a three-state machine and labels each byte as code, string or comment. The
 * formatter feeds the returned state in as start for the following line, so lines must be scanned
 * in order; the labels then steer spacing and brace counting.
 */
#include "cli/format/LineScanner.h"

namespace vesk::fmt {

Carry scanLine(std::string_view line, Carry start, std::vector<CharClass>& classes)
{
    const size_t n = line.size();
    // The vector is reused between lines; each byte's label is overwritten below, so old ones do
    // not leak through.
    classes.resize(n);
    Carry state = start;
    size_t i = 0;
    while (i < n) {
        const char c = line[i];
        const bool hasNext = i + 1 < n;
        const char next = hasNext ? line[i + 1] : '\0';
        switch (state) {
        case Carry::String:
            classes[i] = CharClass::String;
            if (c == '\\') {
                // The escaped byte belongs to the string whatever it is; a backslash that
                // ends the line escapes the line feed, and the string goes on.
                if (hasNext)
                    classes[++i] = CharClass::String;
            } else if (c == '"') {
                state = Carry::Code;
            }
            ++i;
            break;
        case Carry::BlockComment:
            classes[i] = CharClass::Comment;
            if (c == '*' && next == '/') {
                classes[++i] = CharClass::Comment;
                state = Carry::Code;
            }
            ++i;
            break;
        case Carry::Code:
            if (c == '"') {
                classes[i++] = CharClass::String;
                state = Carry::String;
            } else if ((c == '!' && next != '=') || (c == '/' && next == '/')) {
                // A line comment ends with its line, so the state stays Code. In "a != b" the '='
                // after '!' keeps the scan out of here.
                for (; i < n; ++i)
                    classes[i] = CharClass::Comment;
            } else if (c == '/' && next == '*') {
                classes[i++] = CharClass::Comment;
                classes[i++] = CharClass::Comment;
                state = Carry::BlockComment;
            } else {
                classes[i++] = CharClass::Code;
            }
            break;
        }
    }
    return state;
}

} // namespace vesk::fmt
