#pragma once
// The message payload table: for each of the message types 0 to 16, the size of the extra bytes that
// follow a stored message's four fields in a file, and the functions that take them in and give them
// out. The reader hands the read function exactly the bytes the size names, checked against the chunk
// first, and the writer writes exactly the bytes the write function fills: a payload can neither be
// read past its chunk nor put the file out of step. By default no type has extra bytes.

#include <cstdint>

namespace ox {

struct Animation2D;
struct Animation2DMessage;

using Animation2DMessageSizeCallback = std::uint32_t (*)(const Animation2D* animation,
                                                         const Animation2DMessage* message);
// True when the bytes were taken in.
using Animation2DMessageReadCallback = bool (*)(Animation2D* animation, Animation2DMessage* message,
                                                const std::uint8_t* bytes, std::uint32_t size);
// True when all size bytes were filled.
using Animation2DMessageWriteCallback = bool (*)(const Animation2D* animation, const Animation2DMessage* message,
                                                 std::uint8_t* bytes, std::uint32_t size);

// Each replaces one type's entry, null restoring the default; refused (0) for a type outside 0 to 16.
std::int32_t Animation2DSetMessageSizeCallback(std::int32_t type, Animation2DMessageSizeCallback callback);
std::int32_t Animation2DSetMessageReadCallback(std::int32_t type, Animation2DMessageReadCallback callback);
std::int32_t Animation2DSetMessageWriteCallback(std::int32_t type, Animation2DMessageWriteCallback callback);
// Every entry back to the default; the module does it when it opens and closes.
void Animation2DResetMessagePayloads();

// The table's entry for the message's type. A type outside 0 to 16 has no extra bytes to write, and
// none that can be read.
std::uint32_t Animation2DMessagePayloadSize(const Animation2D* animation, const Animation2DMessage* message);
bool Animation2DMessagePayloadRead(Animation2D* animation, Animation2DMessage* message, const std::uint8_t* bytes,
                                   std::uint32_t size);
bool Animation2DMessagePayloadWrite(const Animation2D* animation, const Animation2DMessage* message,
                                    std::uint8_t* bytes, std::uint32_t size);

}  // namespace ox
