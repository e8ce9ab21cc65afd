#pragma once

#include "frontend/SourceLocation.h"
#include "runtime/values/Name.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vesk {

// What the text of one frame of a stack trace is made from. Names and paths are interned for
// the life of the process, so a kept frame refers to nothing the collector owns.
struct TraceFrame {
    Name functionName;
    FilePath fileName;
    uint32_t line = 0;
    uint32_t column = 0;
};

// The text of the frames [first, last), innermost (last) first: the header line, then
// "  at NAME (FILE:LINE:COLUMN)", or "(line L, col C)" without a file, one line each. Measured
// first, then written in place, so a trace is made with no intermediate string. `Frame` is any
// record with the four members of TraceFrame (the call stack's own frames too).
namespace stack_trace_text {

constexpr std::string_view HEADER = "Stack trace (most recent call first):\n";
constexpr std::string_view ANONYMOUS = "<anonymous>";

inline size_t digitsOf(uint64_t number) {
    size_t digits = 1;
    for (; number >= 10; number /= 10) ++digits;
    return digits;
}

inline char* put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

inline char* putNumber(char* out, uint64_t number) {
    return std::to_chars(out, out + 20, number).ptr;
}

} // namespace stack_trace_text

template <typename Frame> size_t traceTextLength(const Frame* first, const Frame* last) {
    using namespace stack_trace_text;
    if (first == last) return 0;
    size_t size = HEADER.size();
    for (const Frame* frame = first; frame != last; ++frame) {
        size += 5 + (frame->functionName.empty() ? ANONYMOUS.size() : frame->functionName.str().size()) + 1;
        if (!frame->fileName.empty())
            size += 2 + frame->fileName.str().size() + 1 + digitsOf(frame->line) + 1 + digitsOf(frame->column) + 1;
        else if (frame->line != 0)
            size += 7 + digitsOf(frame->line) + 6 + digitsOf(frame->column) + 1;
    }
    return size;
}

// Writes exactly traceTextLength(first, last) bytes at `out`; answers the end.
template <typename Frame> char* writeTraceText(const Frame* first, const Frame* last, char* out) {
    using namespace stack_trace_text;
    if (first == last) return out;
    out = put(out, HEADER);
    for (const Frame* frame = last; frame-- != first;) {
        out = put(out, "  at ");
        out = put(out, frame->functionName.empty() ? ANONYMOUS : std::string_view(frame->functionName.str()));
        if (!frame->fileName.empty()) {
            out = put(out, " (");
            out = put(out, frame->fileName.str());
            *out++ = ':';
            out = putNumber(out, frame->line);
            *out++ = ':';
            out = putNumber(out, frame->column);
            *out++ = ')';
        } else if (frame->line != 0) {
            out = put(out, " (line ");
            out = putNumber(out, frame->line);
            out = put(out, ", col ");
            out = putNumber(out, frame->column);
            *out++ = ')';
        }
        *out++ = '\n';
    }
    return out;
}

template <typename Frame> std::string traceText(const Frame* first, const Frame* last) {
    std::string text(traceTextLength(first, last), '\0');
    writeTraceText(first, last, text.data());
    return text;
}

} // namespace vesk
