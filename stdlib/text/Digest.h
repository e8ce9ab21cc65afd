#pragma once

#include <string>

namespace vesk::stdlib {

// The four message digests over a whole byte string, as raw digest bytes in each
// standard's order (MD5: RFC 1321; SHA-1, SHA-256, SHA-512: FIPS 180-4).
class Digest {
public:
    static std::string md5(const std::string& data);
    static std::string sha1(const std::string& data);
    static std::string sha256(const std::string& data);
    static std::string sha512(const std::string& data);
};

} // namespace vesk::stdlib
