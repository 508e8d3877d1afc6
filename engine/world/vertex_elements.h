#pragma once
// Vertex-element writers and readers: engine arrays written into locked vertex streams in any of the
// device's declaration types, rounding to nearest where integers are produced, and one element read
// back. Each writer writes count elements stride bytes apart and answers the type's size.

#include <cstdint>

#include "engine/core/bounding_box.h"
#include "engine/core/vector_types.h"
#include "engine/world/geometry.h"
#include "engine/world/world.h"

namespace ox {

// The byte size of a declaration type; 0 for a type outside 0 to 16.
std::uint32_t VertexElementSize(std::uint8_t type);

std::uint32_t VertexElementsWriteVectors(std::uint8_t type, void* destination, const Vector3* source,
                                         std::uint32_t count, std::uint32_t stride);
// a + factor x (b - a) per component.
std::uint32_t VertexElementsWriteInterpolated(std::uint8_t type, void* destination, const Vector3* a, const Vector3* b,
                                              float factor, std::uint32_t count, std::uint32_t stride);
// Each signed byte divided by 128.
std::uint32_t VertexElementsWritePackedNormals(std::uint8_t type, void* destination, const PackedNormal* source,
                                               std::uint32_t count, std::uint32_t stride);
// (s, t) with z = 0.
std::uint32_t VertexElementsWriteTexCoords(std::uint8_t type, void* destination, const TexCoords* source,
                                           std::uint32_t count, std::uint32_t stride);
// RGBA byte quadruples as device colour words; true when any alpha is below 255.
bool VertexColorsWrite(void* destination, const std::uint32_t* colors, std::uint32_t count, std::uint32_t stride);

// One element back as floats: the inverse of the writers.
void VertexElementRead3(std::uint8_t type, float out[3], const void* element);
void VertexElementRead2(std::uint8_t type, float out[2], const void* element);

// Writers and helpers nothing in the program calls.
// Four-component sources into FLOAT4, SHORT4N or USHORT4N; other types write nothing.
std::uint32_t VertexElementsWriteQuads(std::uint8_t type, void* destination, const float (*source)[4],
                                       std::uint32_t count, std::uint32_t stride);
// RGBA byte quadruples into the types 4 to 7, the second through a 256-entry table per channel.
std::uint32_t VertexElementsWriteColorBytes(std::uint8_t type, void* destination, const std::uint32_t* colors,
                                            std::uint32_t count, std::uint32_t stride);
std::uint32_t VertexElementsWriteColorBytesMapped(std::uint8_t type, void* destination, const std::uint32_t* colors,
                                                  const std::uint8_t table[256], std::uint32_t count,
                                                  std::uint32_t stride);
BoundingBox VertexBoundsOf3(const Vector3* source, std::uint32_t count);
// The minimum and maximum of each component: {min u, min v}, {max u, max v}.
void VertexBoundsOf2(const TexCoords* source, std::uint32_t count, TexCoords* lowest, TexCoords* highest);
// The most compact declaration type the device accepts for components within the bounds: floats
// when a component lies outside [-1, 1] (or above 1 for unsigned data), else DEC3N where accepted
// (three components), else the normalised 16-bit type the device allows, else floats.
std::uint8_t VertexCompactType(const float* lowest, const float* highest, std::int32_t components,
                               std::uint32_t declTypes);

}  // namespace ox
