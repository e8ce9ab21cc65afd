// Times vsm's own SHA-256 and archive unpacking on files the script prepares.
//   vsm_archive_bench sha256 <file>
//   vsm_archive_bench unpack <archive> <new folder>
#include "vsm/tool/PackageArchive.h"
#include "vsm/tool/Sha256.h"

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vsm_archive_bench sha256 <file> | unpack <archive> <folder>\n");
        return 2;
    }
    // hashFile and extractArchive get paths, not bytes, so the time includes reading the files.
    auto start = std::chrono::steady_clock::now();
    if (std::strcmp(argv[1], "sha256") == 0) {
        std::string digest = vsm::Sha256::hashFile(argv[2]);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s  %s\nvsm sha256: %.3f s\n", digest.c_str(), argv[2], seconds);
        // An empty digest turns into exit status 1, any other into 0.
        return digest.empty();
    }
    // This command needs exactly two operands after its name; any other count, like an unknown
    // command, ends in exit status 2.
    if (std::strcmp(argv[1], "unpack") == 0 && argc == 4) {
        std::string error;
        bool ok = vsm::PackageArchive::extractArchive(argv[2], argv[3], &error);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The error text is printed in both cases and only the label depends on ok.
        std::printf("vsm unpack: %.3f s%s%s\n", seconds, ok ? "" : " FAILED: ", error.c_str());
        return ok ? 0 : 1;
    }
    return 2;
}
