#pragma once
// The vertex layout of an instanced record: the declaration elements its instance callbacks lay out
// stream by stream, read back from a record's declaration for a refill, and the locks of its
// streams.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct VertexStream;

// Elements a layout holds, the end element included; a stored record may hold no more.
constexpr std::uint32_t kInstanceMostElements = 20;

struct InstanceLayout {
    D3DVERTEXELEMENT9 elements[kInstanceMostElements];
    std::uint32_t count;  // without the end element
    std::uint32_t strides[2];
    std::uint16_t parts[2];
};

// Normals and tangents: the 10-bit signed triple when the device accepts it, else three floats.
std::uint8_t InstanceNormalType();

// Appends an element at its stream's running offset; the part bit joins the stream's mask.
void InstanceLayoutAdd(InstanceLayout* layout, std::uint16_t stream, std::uint8_t type, std::uint8_t usage,
                       std::uint8_t usageIndex, std::uint16_t part);
// Sorts by stream, then offset, appends the end element and gets the shared declaration.
bool InstanceLayoutCreateDeclaration(InstanceLayout* layout, IDirect3DVertexDeclaration9** declaration);
// The elements of a declaration, the end element left out; false when it holds too many.
bool InstanceLayoutRead(IDirect3DVertexDeclaration9* declaration, InstanceLayout* layout);
// The element of the usage, or null.
const D3DVERTEXELEMENT9* InstanceLayoutFind(const InstanceLayout* layout, std::uint8_t usage, std::uint8_t usageIndex);

// The stream's vertices locked: a managed range at its offset, an own buffer whole.
std::uint8_t* InstanceStreamLock(const VertexStream& stream, std::uint32_t vertexCount, DWORD flags);
// A buffer for a stream of the record: a managed range of the stride's pool, or one of its own.
bool InstanceStreamCreate(VertexStream* stream, std::uint32_t vertexCount, bool managed);

}  // namespace ox
