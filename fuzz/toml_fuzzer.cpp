// Feeds arbitrary text to the TOML reader, the manifest and lockfile readers,
// and checks that what the writers produce reads back.
#include "vsm/model/Lockfile.h"
#include "vsm/model/Manifest.h"
#include "vsm/model/Toml.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void mismatch(const char* what, const std::string& written, const std::string& again) {
    std::fprintf(stderr, "%s does not read back the same.\n--- written ---\n%s\n--- written again ---\n%s\n", what,
                 written.c_str(), again.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto document = vsm::TomlValue::parse(text, &error)) {
        (void)document->serialize(2);
        (void)document->serializeInline();
    }
    if (auto manifest = vsm::Manifest::fromString(text, &error)) {
        // A manifest vsm wrote must read back; from the second writing on the
        // text must not change (the first may fill in an empty license or readme).
        std::string written = manifest->toString();
        auto again = vsm::Manifest::fromString(written, &error);
        if (!again) mismatch("manifest", written, error);
        written = again->toString();
        auto third = vsm::Manifest::fromString(written, &error);
        if (!third) mismatch("manifest", written, error);
        if (third->toString() != written) mismatch("manifest", written, third->toString());
    }
    if (auto lockfile = vsm::Lockfile::fromString(text)) {
        std::string written = lockfile->toString();
        auto again = vsm::Lockfile::fromString(written);
        if (!again) mismatch("lockfile", written, "(unreadable)");
        if (again->toString() != written) mismatch("lockfile", written, again->toString());
    }
    return 0;
}
