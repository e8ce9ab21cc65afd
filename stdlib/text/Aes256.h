#pragma once

#include <cstdint>

namespace vesk::stdlib {

// The AES block cipher with a 256-bit key (FIPS-197): 15 round keys expanded once, then
// single 16-byte blocks enciphered or deciphered in place.
class Aes256 {
public:
    explicit Aes256(const uint8_t key[32]);
    ~Aes256();

    void encryptBlock(uint8_t block[16]) const;
    void decryptBlock(uint8_t block[16]) const;

private:
    uint8_t roundKeys[240];
};

} // namespace vesk::stdlib
