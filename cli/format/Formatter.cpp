#include "cli/format/Formatter.h"

#include "cli/format/LineScanner.h"
#include "cli/format/LineSpacing.h"
#include "frontend/SourceFile.h"
#include "frontend/WholeFileWrite.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vesk::fmt {

namespace {

// Indentation stops growing here, so hostile nesting cannot blow up the output.
constexpr int64_t MAX_DEPTH = 100;
constexpr int64_t MAX_INDENT_SIZE = 64;

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An open colon block: a line ending in ":" whose deeper-indented followers form its body.
struct ColonBlock {
    int64_t width; // input indentation of the opening line
    int64_t level; // level of the body, on top of the brace depth
    int64_t depth; // output depth of the opening line
    int64_t base;  // brace depth when the block opened
};

class LineFormatter {
public:
    LineFormatter(const FormatOptions& options, std::string& out)
        : indentSize_(std::clamp<int64_t>(options.indentSize, 0, MAX_INDENT_SIZE)),
          indentChar_(options.useTabs ? '\t' : ' '), out_(out)
    {
    }

    void line(std::string_view raw)
    {
        const Carry start = carry_;
        carry_ = scanLine(raw, start, classes_);
        if (start == Carry::String) {
            stringContinuation(raw);
            return;
        }
        // Leading white space is never inside a string here; trailing white space is
        // when the line ends inside one.
        size_t first = 0;
        while (first < raw.size() && isTrimmed(raw[first]))
            ++first;
        size_t last = raw.size();
        while (last > first && isTrimmed(raw[last - 1]) && classes_[last - 1] != CharClass::String)
            --last;
        if (first == last) {
            out_ += '\n';
            return;
        }
        const std::string_view text = raw.substr(first, last - first);
        const CharClass* classes = classes_.data() + first;
        if (start == Carry::BlockComment || text.starts_with("/*"))
            commentLine(text, classes);
        else
            codeLine(raw, text, classes);
    }

private:
    int64_t topLevel() const { return blocks_.empty() ? 0 : blocks_.back().level; }

    void indent(int64_t depth)
    {
        out_.append(static_cast<size_t>(std::min(depth, MAX_DEPTH) * indentSize_), indentChar_);
    }

    void addBalance(int64_t balance) { baseLevel_ = std::max<int64_t>(0, baseLevel_ + balance); }

    int64_t width(std::string_view raw) const
    {
        int64_t w = 0;
        for (char c : raw) {
            if (c == ' ')
                w += 1;
            else if (c == '\t')
                w += indentSize_;
            else
                break;
        }
        return w;
    }

    // The depth a line comes out at with the given closers, under the block on top of the stack.
    int64_t depthWithin(size_t blockCount, int64_t closers) const
    {
        int64_t top = blockCount == 0 ? 0 : blocks_[blockCount - 1].level;
        int64_t depth = std::max<int64_t>(0, baseLevel_ + top - closers);
        // A line inside a block always comes out deeper than the block's opening line, so
        // that formatting the result again finds the same blocks.
        if (blockCount > 0)
            depth = std::max(depth, blocks_[blockCount - 1].depth + 1);
        return depth;
    }

    // A line that starts inside a string: the string's part is copied byte for byte (its
    // indentation is part of the string); what follows the closing quote is spaced.
    void stringContinuation(std::string_view raw)
    {
        size_t last = raw.size();
        while (last > 0 && isTrimmed(raw[last - 1]) && classes_[last - 1] != CharClass::String)
            --last;
        const std::string_view text = raw.substr(0, last);
        formatLineSpacing(text, classes_.data(), out_);
        out_ += '\n';
        addBalance(scanBraces(text, classes_.data()).balance);
    }

    // A line that is or starts a block comment keeps its text; it is only re-indented.
    void commentLine(std::string_view text, const CharClass* classes)
    {
        indent(baseLevel_ + topLevel());
        out_.append(text);
        out_ += '\n';
        addBalance(scanBraces(text, classes).balance);
    }

    void codeLine(std::string_view raw, std::string_view text, const CharClass* classes)
    {
        const int64_t lineWidth = width(raw);
        int64_t closers = 0;
        int64_t braceClosers = 0;
        for (char c : text) {
            if (c != ')' && c != ']' && c != '}')
                break;
            ++closers;
            braceClosers += c == '}';
        }
        // A block ends at the first line indented no deeper than its opener, or at a line
        // that closes a brace opened before the block. A line that would still come out
        // deeper than the opener, because of braces opened inside the block, stays in it.
        while (!blocks_.empty()) {
            const ColonBlock& top = blocks_.back();
            const bool closesOuterBrace = baseLevel_ - braceClosers < top.base;
            const bool shallower = lineWidth <= top.width
                && depthWithin(blocks_.size() - 1, closers) <= top.depth;
            if (!closesOuterBrace && !shallower)
                break;
            blocks_.pop_back();
        }
        const int64_t level = topLevel();
        const int64_t depth = depthWithin(blocks_.size(), closers);
        indent(depth);
        formatLineSpacing(text, classes, out_);
        out_ += '\n';

        const BraceScan scan = scanBraces(text, classes);
        if (scan.lastSignificant == ':' && scan.balance == 0)
            blocks_.push_back({lineWidth, level + 1, depth, baseLevel_});
        addBalance(scan.balance);
    }

    int64_t indentSize_;
    char indentChar_;
    std::string& out_;
    Carry carry_ = Carry::Code;
    int64_t baseLevel_ = 0;
    std::vector<ColonBlock> blocks_;
    std::vector<CharClass> classes_;
};

} // namespace

std::string Formatter::format(const std::string& source, const FormatOptions& options)
{
    std::string out;
    out.reserve(source.size() + source.size() / 8 + 16);
    LineFormatter lines(options, out);
    const std::string_view text(source);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        lines.line(text.substr(pos, end - pos));
        pos = end + 1;
    }
    if (options.trimTrailingBlankLines) {
        while (out.size() > 1 && out.ends_with("\n\n"))
            out.pop_back();
    }
    if (options.ensureFinalNewline && (out.empty() || out.back() != '\n'))
        out += '\n';
    return out;
}

bool Formatter::formatFile(const std::string& path, bool write, const FormatOptions& options)
{
    std::string source;
    std::string error;
    if (!readSourceFile(path, source, error))
        return false;
    const std::string formatted = format(source, options);
    if (!write)
        return true;
    WriteFailure failure;
    return writeWholeFile(path, formatted, WriteTarget::RegularOnly, failure);
}

} // namespace vesk::fmt
