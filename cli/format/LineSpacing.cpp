/*
 * Normalises the blanks inside a line and counts its braces, relying on the labels made by the
 * line scanner. Spacer walks the line from left to right, and each step appends to the output and
 * returns the index to continue from. Decisions look at the next input byte and at the end of what
 * was already written, so blanks that are present are not doubled. scanBraces works on the input
 * line alone and gives the formatter what it needs to track depth.
 */
#include "cli/format/LineSpacing.h"

namespace vesk::fmt {

namespace {

// Lives for one line, so the single-quote state starts afresh with each. The output may already
// hold earlier lines and this line's indentation; start_ marks where its own text begins.
class Spacer {
public:
    Spacer(std::string_view line, const CharClass* classes, std::string& out)
        : line_(line), classes_(classes), out_(out), start_(out.size())
    {
        out_.reserve(out_.size() + line.size() + 16);
    }

    void run()
    {
        size_t i = 0;
        while (i < line_.size())
            i = step(i);
    }

private:
    // Measured from start_, so indentation does not count as text: a leading operator gets no
    // extra blank before it.
    bool empty() const { return out_.size() == start_; }
    bool endsWith(char c) const { return !empty() && out_.back() == c; }
    bool endsWithWord(std::string_view word) const
    {
        size_t length = out_.size() - start_;
        // The length test keeps the match within this line's own output and the subtraction below
        // from wrapping around.
        return length >= 2 && length >= word.size()
            && std::string_view(out_).substr(out_.size() - word.size()) == word;
    }
    bool hasNext(size_t i) const { return i + 1 < line_.size(); }
    char next(size_t i) const { return hasNext(i) ? line_[i + 1] : '\0'; }

    void blankBefore()
    {
        if (!empty() && out_.back() != ' ')
            out_ += ' ';
    }

    // A two-character operator with a blank on each side, unless one is there already
    // or the operator ends the line.
    size_t spacedPair(size_t i)
    {
        // "a==b" becomes "a == b", while "a == b" passes through unchanged. The blank after the
        // pair is left out at the end of the line, so no trailing blank appears.
        blankBefore();
        out_.append(line_.substr(i, 2));
        size_t after = i + 2;
        if (after < line_.size() && line_[after] != ' ')
            out_ += ' ';
        return after;
    }

    size_t step(size_t i)
    {
        const char c = line_[i];
        // Strings, comments and single-quoted text are copied byte for byte. The scanner labels
        // single-quoted text as code, so its extent is tracked here; a quote right after a
        // backslash neither opens nor closes it.
        if (classes_[i] != CharClass::Code || inSingleQuotes_) {
            if (classes_[i] == CharClass::Code && c == '\'' && !afterBackslash(i))
                inSingleQuotes_ = false;
            out_ += c;
            return i + 1;
        }
        const char n = next(i);
        switch (c) {
        case '\'':
            if (!afterBackslash(i))
                inSingleQuotes_ = true;
            out_ += c;
            return i + 1;
        case '!':
            if (n == '=')
                return spacedPair(i);
            out_.append(line_.substr(i)); // a comment, never reached: the scanner marks it
            return line_.size();
        case '=':
        case '<':
        case '>':
            if (n == '=')
                return spacedPair(i);
            if (c == '=')
                return lone(i);
            // A lone '<' or '>' is copied with whatever spacing it had.
            break;
        case '&':
        case '|':
            if (n == c)
                return spacedPair(i);
            break;
        case '+':
            // Must be tested before the lone case, which would turn "i++" into "i + +".
            if (n == '+')
                return copyPair(i);
            if (n == '=')
                return spacedPair(i);
            return lone(i);
        case '-':
            // Taking "--" as a unit also stops its second '-' from pairing with a following '>':
            // "i-->0" stays as written.
            if (n == '-')
                return copyPair(i);
            if (n == '>' || n == '=')
                return spacedPair(i);
            // A lone '-' keeps its spacing, so both "a-b" and "-1" come out unchanged.
            break;
        case '*':
        case '/':
        case '%':
            if (n == '=')
                return spacedPair(i);
            break;
        case ',':
            out_ += ',';
            // "f(a,b)" becomes "f(a, b)"; a comma that ends the line gets no blank.
            if (hasNext(i) && n != ' ' && n != '\t' && n != '\n')
                out_ += ' ';
            return i + 1;
        case ':':
            // Every blank before a colon goes, so formatted text stays as it is.
            while (!empty() && out_.back() == ' ')
                out_.pop_back();
            out_ += ':';
            // "x :int" becomes "x: int". Removal of blanks above stops at start_, so a line that
            // begins with a colon keeps its indentation.
            if (hasNext(i) && n != ' ' && n != '\t' && n != ':')
                out_ += ' ';
            return i + 1;
        case '(':
            // "if(" becomes "if (". With a blank already written the output ends in "if " and does
            // not match, so no second one is added.
            if (endsWithWord("if") || endsWithWord("for") || endsWithWord("while") || endsWithWord("switch"))
                out_ += ' ';
            out_ += '(';
            return i + 1;
        case '{':
            // "){" becomes ") {", but "${", "({" and "[{" stay closed up.
            if (!empty() && !endsWith(' ') && !endsWith('$') && !endsWith('(') && !endsWith('['))
                out_ += ' ';
            out_ += '{';
            return i + 1;
        default:
            break;
        }
        out_ += c;
        return i + 1;
    }

    // "+" and "=" standing alone get a blank on each side.
    size_t lone(size_t i)
    {
        blankBefore();
        out_ += line_[i];
        if (hasNext(i) && next(i) != ' ')
            out_ += ' ';
        return i + 1;
    }

    size_t copyPair(size_t i)
    {
        out_.append(line_.substr(i, 2));
        return i + 2;
    }

    bool afterBackslash(size_t i) const { return i > 0 && line_[i - 1] == '\\'; }

    std::string_view line_;
    const CharClass* classes_;
    std::string& out_;
    size_t start_;
    bool inSingleQuotes_ = false;
};

} // namespace

void formatLineSpacing(std::string_view line, const CharClass* classes, std::string& out)
{
    Spacer(line, classes, out).run();
}

// Returns the net brace count and the last code byte that is not a space or tab. "} else {"
// balances to 0, and "case 1: // note" still reports ':', because the comment is skipped; the
// formatter opens a colon block on that combination.
BraceScan scanBraces(std::string_view line, const CharClass* classes)
{
    BraceScan scan;
    for (size_t i = 0; i < line.size(); ++i) {
        if (classes[i] != CharClass::Code)
            continue;
        const char c = line[i];
        if (c == ' ' || c == '\t')
            continue;
        if (c == '{')
            ++scan.balance;
        else if (c == '}')
            --scan.balance;
        scan.lastSignificant = c;
    }
    return scan;
}

} // namespace vesk::fmt
