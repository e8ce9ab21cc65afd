#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vsm {

// SHA-256 (FIPS 180-4). Digest text is 64 lower-case hexadecimal digits; the
// "sha256:" prefix of checksums is the caller's business.
class Sha256 {
public:
    Sha256();

    void update(const uint8_t* data, uint64_t length);
    void update(const std::string& bytes);
    std::string finalize();

    static std::string hash(const std::string& bytes);
    static std::string hash(const std::vector<uint8_t>& bytes);
    // Empty when the file cannot be opened or read.
    static std::string hashFile(const std::string& path);

private:
    void transform(const uint8_t* block);
    // Compresses whole blocks, with the CPU's SHA instructions when it has them.
    void transformBlocks(const uint8_t* data, uint64_t blocks);

    uint32_t state[8];
    uint64_t bitCount = 0;
    uint8_t buffer[64];
    uint64_t bufferLength = 0;
};

}  // namespace vsm
