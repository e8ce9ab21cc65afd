#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace vesk::stdlib {

// One pattern compiled by PCRE2 (8-bit code units, no UTF mode), JIT-compiled where the
// platform allows and the caller wants it. Matching runs under match, depth and heap limits
// that grow with the subject; a search that hits them is retried once with much larger ones
// (on the interpreter when the JIT's stack was the limit), and a search that fails even then
// reports the engine's error instead of a match.
class PcreCode {
public:
    // Offsets of the whole match and of each capture group; a group that took no part holds
    // UNSET in both ends.
    struct Spans {
        const size_t* offsets = nullptr;
        uint32_t pairs = 0;
        size_t start(uint32_t group) const { return offsets[2 * group]; }
        size_t end(uint32_t group) const { return offsets[2 * group + 1]; }
        bool isSet(uint32_t group) const { return offsets[2 * group] != UNSET; }
    };
    static constexpr size_t UNSET = ~size_t(0);
    static constexpr size_t MAX_PATTERN_LENGTH = 65536;

    // `jit` false keeps the pattern on the interpreter (patterns the JIT answers wrongly).
    PcreCode(std::string_view pattern, uint32_t options, bool jit = true);
    ~PcreCode();
    PcreCode(const PcreCode&) = delete;
    PcreCode& operator=(const PcreCode&) = delete;

    bool ok() const { return code != nullptr; }
    const std::string& error() const { return message; }
    uint32_t captureCount() const { return captures; }

    // The leftmost match at or after `start` (match-time PCRE2 options in `options`): 1 with
    // the spans filled (valid until the next search on this thread), 0 for no match, or the
    // engine's negative error code when the search could not be completed.
    int search(std::string_view subject, size_t start, uint32_t options, Spans& spans) const;
    // The engine's text for an error code of `search`.
    static std::string failureText(int code);

private:
    pcre2_real_code_8* code = nullptr;
    std::string message;
    uint32_t captures = 0;
    bool jitted = false;
    // A byte that every match must hold (in either case when caseless), or -1. The engine
    // looks for it only near the start of long subjects; without it a subject that cannot
    // match would be tried at every position.
    int requiredByte = -1;
    int requiredOtherCase = -1;
};

} // namespace vesk::stdlib
