#pragma once

#include <vector>

#include "net/bit_stream.h"

namespace gd::testing {

// The bytes a stream has written so far.
inline std::vector<unsigned char> Bytes(const CBitStream& stream)
{
    return std::vector<unsigned char>(stream.Data(), stream.Data() + stream.BytesUsed());
}

}  // namespace gd::testing
