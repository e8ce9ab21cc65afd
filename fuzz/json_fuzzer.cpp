// Feeds arbitrary bytes to the JSON reader; whatever it accepts must be written and read back
// to the same text, in compact and in indented form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "stdlib/text/Encoding.h"

using vesk::stdlib::Encoding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    vesk::stdlib::JsonValue value = Encoding::jsonParse(text, &error);
    if (!error.empty() && error != "Unexpected trailing characters") return 0;
    for (int indent : {0, 3}) {
        std::string written = Encoding::jsonStringify(value, indent);
        std::string again;
        std::string rewritten = Encoding::jsonStringify(Encoding::jsonParse(written, &again), indent);
        if (!again.empty() || rewritten != written) {
            std::fprintf(stderr, "JSON does not read back:\n%s\n---\n%s\n(%s)\n", written.c_str(), rewritten.c_str(),
                         again.c_str());
            std::abort();
        }
    }
    return 0;
}
