// Feeds arbitrary bytes to the date-time text forms. The first byte picks the split between a
// text and a pattern; the text is parsed, the pattern formats an instant read from the input, and
// a parse counts as ISO exactly when the regular expression of the ISO form matches the whole text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "stdlib/system/DateTime.h"
#include "stdlib/system/TimeSpan.h"

using vesk::stdlib::DateTime;
using vesk::stdlib::TimeSpan;

namespace {

const std::regex& isoForm() {
    static const std::regex form(
        R"(([+-]?\d{4,9})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?(?:\.(\d+))?(?:(Z)|([+-]\d{2}):?(\d{2}))?)?)",
        std::regex::ECMAScript);
    return form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    int64_t instant;
    std::memcpy(&instant, data, sizeof instant);
    bool utc = data[8] & 1;
    size_t split = data[8] >> 1;
    std::string rest(reinterpret_cast<const char*>(data + 9), size - 9);
    split = split < rest.size() ? split : rest.size();
    std::string text = rest.substr(0, split);
    std::string pattern = rest.substr(split);

    DateTime value(instant, utc);
    value.format(pattern);
    auto back = DateTime::parse(value.toISOString(), "");
    if (!back || back->milliseconds() != instant) {
        std::fprintf(stderr, "ISO text of %lld does not read back\n", static_cast<long long>(instant));
        std::abort();
    }
    value.toString();
    TimeSpan(instant).toString();
    value.addMonths(int(instant >> 32)).addYears(int(instant)).startOfDay().endOfDay();

    // Without a format a text that is not ISO reads as nothing.
    bool read = DateTime::parse(text, "").has_value();
    if (text.size() <= 64) {
        bool iso = std::regex_match(text, isoForm());
        if (iso != read) {
            std::fprintf(stderr, "ISO reader and expression disagree on \"%s\" (expression: %d)\n", text.c_str(), iso);
            std::abort();
        }
    }
    DateTime::parse(text, pattern);
    return 0;
}
