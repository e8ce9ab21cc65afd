#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "stdlib/text/PcreCode.h"
#include "stdlib/text/RegexLimitError.h"
#include "stdlib/text/RegexMatch.h"

namespace vesk::stdlib {

// One compiled regular expression in ECMAScript syntax over bytes, immutable after
// construction. A pattern that does not compile leaves `valid` false and the compiler's
// message in `error`; every operation then gives its no-match result. A search that runs out
// of the engine's limits, even after a retry with larger ones, raises RegexLimitError.
class Regex {
public:
    std::string pattern;
    std::string flags;
    bool valid = false;
    std::string error;
    // The engine's compile options for this pattern and its option letters.
    uint32_t syntaxFlags = 0;

    Regex(const std::string& pattern, const std::string& flags);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    bool test(const std::string& text) const;
    std::optional<RegexMatch> search(const std::string& text) const;
    std::optional<RegexMatch> match(const std::string& text) const;
    std::vector<RegexMatch> searchAll(const std::string& text) const;
    std::vector<std::string> findAll(const std::string& text) const;
    std::string replace(const std::string& text, const std::string& replacement) const;
    std::string replaceAll(const std::string& text, const std::string& replacement) const;
    std::vector<std::string> split(const std::string& text, int32_t limit) const;

    static std::string escape(const std::string& text);

    static bool test(const std::string& pattern, const std::string& text, const std::string& flags);
    static std::optional<RegexMatch> match(const std::string& pattern, const std::string& text,
                                           const std::string& flags);
    static std::optional<RegexMatch> search(const std::string& pattern, const std::string& text,
                                            const std::string& flags);
    static std::vector<std::string> findAll(const std::string& pattern, const std::string& text,
                                            const std::string& flags);
    static std::string replace(const std::string& pattern, const std::string& text, const std::string& replacement,
                               const std::string& flags);
    static std::string replaceAll(const std::string& pattern, const std::string& text,
                                  const std::string& replacement, const std::string& flags);
    static std::vector<std::string> split(const std::string& pattern, const std::string& text, int32_t limit,
                                          const std::string& flags);

private:
    std::string translated; // the pattern in the engine's syntax
    bool jit = true;        // false for patterns only the interpreter answers right
    std::unique_ptr<PcreCode> code;
    // Variants anchored at the start (for the retry after an empty match) and at both ends
    // (whole-text match), compiled the first time they are needed.
    mutable std::unique_ptr<PcreCode> anchoredCode;
    mutable std::unique_ptr<PcreCode> wholeCode;
    mutable std::once_flag anchoredOnce;
    mutable std::once_flag wholeOnce;

    // Offsets must fit the 32-bit fields of RegexMatch.
    bool usable(const std::string& text) const { return valid && text.size() <= INT32_MAX; }
    const PcreCode& anchored() const;
    const PcreCode& whole() const;
    // One search of `code`; raises RegexLimitError when the engine could not finish it.
    bool find(const PcreCode& code, const std::string& text, size_t from, uint32_t options,
              PcreCode::Spans& spans) const;
    // Calls `visit(spans)` for every successive match; `visit` returns false to stop early.
    template <typename Visit> void forEachMatch(const std::string& text, Visit visit) const;
};

} // namespace vesk::stdlib
