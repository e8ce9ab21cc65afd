/*
 * Computes a CRC-32 byte by byte with a 256-entry table, built on the first call and kept for
 * later ones.
 */
#include "vsm/tool/Crc32.h"

#include <array>

namespace vsm {

namespace {

std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

}  // namespace

uint32_t crc32(const uint8_t* data, size_t length, uint32_t previous) {
    static const std::array<uint32_t, 256> table = makeTable();
    // Undoes the previous piece's final inversion; a `previous` of 0 yields the preset 0xFFFFFFFF.
    uint32_t crc = ~previous;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace vsm
