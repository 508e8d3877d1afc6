#pragma once
// Native instanced data (plug-in 0x510 on geometry and world sectors): a native owner's instanced
// record with its declaration, indices and vertex data, so that a model or world loads already
// instanced. The chunk is outside data: every count, stride and range is checked against the
// chunk and the owner before it is used, and no device reference travels in it (references are
// written 0, a present stream's buffer word 1).

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

// The platform word of the chunk.
constexpr std::uint32_t kNativeDataPlatform = 9;
// The stored size of a record: its fixed words and nine words per mesh.
constexpr std::uint32_t kNativeRecordFixedSize = 64;
constexpr std::uint32_t kNativeMeshDrawSize = 36;

// Registers the stream functions on geometry and world sectors; false when any failed.
bool NativeDataAttach();

Stream* GeometryNativeDataStreamWrite(Stream* stream, std::int32_t length, const void* object, std::int32_t offset,
                                      std::int32_t size);
Stream* GeometryNativeDataStreamRead(Stream* stream, std::int32_t length, void* object, std::int32_t offset,
                                     std::int32_t size);
std::int32_t GeometryNativeDataStreamGetSize(const void* object, std::int32_t offset, std::int32_t size);
Stream* WorldSectorNativeDataStreamWrite(Stream* stream, std::int32_t length, const void* object, std::int32_t offset,
                                         std::int32_t size);
Stream* WorldSectorNativeDataStreamRead(Stream* stream, std::int32_t length, void* object, std::int32_t offset,
                                        std::int32_t size);
std::int32_t WorldSectorNativeDataStreamGetSize(const void* object, std::int32_t offset, std::int32_t size);

}  // namespace ox
