/*
 * Stores and loads 32-bit values lowest byte first, whatever the machine's own order: 0x01020304
 * becomes 04 03 02 01. The pointer versions check no length, so callers must provide four bytes.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace netlib {

inline void AppendUInt32(std::vector<unsigned char>* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out->push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

inline uint32_t ReadUInt32(const unsigned char* bytes)
{
    // Each byte is widened before shifting; as a promoted int, 0x80 shifted by 24 would reach the
    // sign bit.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void WriteUInt32(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

}  // namespace netlib
