// Compiles the first line of the input as a pattern (option letters from its first byte) and
// runs every operation over the rest; the results must be consistent with each other.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "stdlib/text/Regex.h"

using vesk::stdlib::Regex;

namespace {

[[noreturn]] void fail(const char* what, const std::string& pattern, const std::string& text) {
    std::fprintf(stderr, "%s: pattern [%s] text [%s]\n", what, pattern.c_str(), text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Only the lowest bit of the first byte counts, and the pattern starts at the second byte: the
    // input `ab+\nxbb` gives flags "i" ('a' is 0x61), pattern `b+` and text `xbb`.
    std::string flags = (data[0] & 1) ? "i" : "";
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t newline = rest.find('\n');
    // Without a newline, substr(0, npos) takes everything: the whole rest is the pattern and the
    // text is empty.
    std::string pattern = rest.substr(0, newline);
    std::string text = newline == std::string::npos ? std::string() : rest.substr(newline + 1);
    Regex regex(pattern, flags);
    if (!regex.valid) {
        if (regex.error.empty()) fail("invalid without a message", pattern, text);
        return 0;
    }
    auto found = regex.search(text);
    if (regex.test(text) != found.has_value()) fail("test and search disagree", pattern, text);
    auto all = regex.searchAll(text);
    if (found && (all.empty() || all[0].start != found->start || all[0].value != found->value))
        fail("the first successive match is not the search result", pattern, text);
    for (const auto& match : all) {
        // The sign is tested first because a negative start cast to size_t would be huge and make
        // compare throw. An empty match at the very end, with start == text.size(), passes.
        if (match.start < 0 || match.end > static_cast<int32_t>(text.size()) ||
            text.compare(static_cast<size_t>(match.start), static_cast<size_t>(match.length), match.value) != 0)
            fail("a match is not the text at its offsets", pattern, text);
    }
    if (auto whole = regex.match(text); whole && whole->value != text) fail("whole match is not the text", pattern, text);
    // Replacement results are dropped: these calls only have to return. `$1` is used even when the
    // pattern has no group.
    regex.replaceAll(text, "<$&$1$`$'$$>");
    regex.replace(text, "x");
    auto pieces = regex.split(text, -1);
    if (pieces.empty()) fail("split gave nothing", pattern, text);
    Regex(Regex::escape(text), "").search(text);
    return 0;
}
