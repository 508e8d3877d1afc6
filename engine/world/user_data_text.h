#pragma once
// What the user-data arrays and their stream share: text copies and the memory an array's data takes.

#include <cstddef>
#include <cstdint>

#include "engine/core/memory.h"

namespace ox {

// Texts are kept under the string functions' hint.
constexpr MemoryHint kUserDataTextHint = kMemoryHintObject | 0x2;

// A copy of the zero-terminated text, or null when it cannot be allocated.
char* UserDataCopyText(const char* text);
// Bytes of an array's data in memory (text elements are native pointers); an empty array takes one
// element's room, since its data marks its record as used.
std::size_t UserDataArrayBytes(std::int32_t format, std::int32_t elementCount);

}  // namespace ox
