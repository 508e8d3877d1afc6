#pragma once
// One character of UTF-8 text, in the old form of one to six bytes.

#include <cstddef>
#include <cstdint>

namespace ox {

// The bytes the character at text takes (its code in *code), or 0 when the first byte starts no
// sequence, a continuation byte is missing or fewer than its bytes are available.
std::size_t Utf8Decode(const char* text, std::size_t available, std::uint32_t* code);

}  // namespace ox
