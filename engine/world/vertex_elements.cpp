/*
 * Converts vectors, normals, texture coordinates and colours to and from the element formats of
 * Direct3D 9 vertex declarations. The vector, normal and coordinate writers each supply three
 * floats per vertex, and one shared loop encodes them and steps through the destination by a
 * stride in bytes. Colours have their own path because their bytes are only reordered. The readers
 * undo the encoding for a single element, so each format's scale, byte order and bit layout must
 * agree on both sides.
 */
#include "engine/world/vertex_elements.h"

#include <cmath>
#include <cstring>

#include "platform/d3d9/d3d9.h"

namespace ox {

namespace {

// Bytes per element, indexed by the D3DDECLTYPE value, from FLOAT1 at 0 to FLOAT16_4 at 16; the
// order must follow that enumeration.
constexpr std::uint32_t kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};

// Rounds halves away from zero: 127.5 gives 128 and -127.5 gives -128.
std::int32_t Round(float value)
{
    return static_cast<std::int32_t>(std::lround(value));
}

void PutFloats(std::uint8_t* at, const float* values, int count)
{
    std::memcpy(at, values, sizeof(float) * static_cast<std::size_t>(count));
}

// Keeping the low 16 bits serves signed and unsigned formats alike: -1 and 65535 both become
// 0xFFFF. The bytes are copied because the destination need not be aligned.
void PutShorts(std::uint8_t* at, const std::int32_t* values, int count)
{
    for (int i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(values[i]);
        std::memcpy(at + 2 * i, &value, 2);
    }
}

void PutBytes(std::uint8_t* at, const std::int32_t* values, int count)
{
    for (int i = 0; i < count; ++i) {
        at[i] = static_cast<std::uint8_t>(values[i]);
    }
}

// Packs x into bits 0 to 9, y into 10 to 19 and z into 20 to 29, leaving the top two bits 0. The
// mask cuts a negative value to its ten-bit two's complement, so -511 becomes 0x201.
void PutTenBits(std::uint8_t* at, std::int32_t x, std::int32_t y, std::int32_t z)
{
    const std::uint32_t word = (static_cast<std::uint32_t>(x) & 0x3FF) |
                               ((static_cast<std::uint32_t>(y) & 0x3FF) << 10) |
                               ((static_cast<std::uint32_t>(z) & 0x3FF) << 20);
    std::memcpy(at, &word, 4);
}

// One element of the type from the three components.
void WriteElement(std::uint8_t type, std::uint8_t* at, float x, float y, float z)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4: {
        // The fourth component is 1, so a position stored as FLOAT4 can go through a matrix with
        // its translation applied.
        const float values[4] = {x, y, z, 1.0f};
        // FLOAT1 to FLOAT4 have the values 0 to 3, so the type plus one is the number of floats.
        PutFloats(at, values, static_cast<int>(type) + 1);
        break;
    }
    case D3DDECLTYPE_D3DCOLOR: {
        // A D3DCOLOR lies in memory as blue, green, red, alpha, hence z first. The vector (1, 0.5,
        // 0) gives the bytes 0, 128, 255, 255, which is the word 0xFFFF8000. Nothing is clamped,
        // so components are expected between 0 and 1.
        const std::int32_t values[4] = {Round(z * 255), Round(y * 255), Round(x * 255), 255};
        PutBytes(at, values, 4);
        break;
    }
    case D3DDECLTYPE_UBYTE4: {
        const std::int32_t values[4] = {Round(x), Round(y), Round(z), 1};
        PutBytes(at, values, 4);
        break;
    }
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4: {
        // The formats without N hold plain integers, so components are rounded but not scaled, and
        // the fourth is 1 itself rather than the type's maximum.
        const std::int32_t values[4] = {Round(x), Round(y), Round(z), 1};
        PutShorts(at, values, type == D3DDECLTYPE_SHORT2 ? 2 : 4);
        break;
    }
    case D3DDECLTYPE_UBYTE4N: {
        const std::int32_t values[4] = {Round(x * 255), Round(y * 255), Round(z * 255), 255};
        PutBytes(at, values, 4);
        break;
    }
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_SHORT4N: {
        // Scaling by 32767 and not 32768 keeps +1 within a signed short and maps -1 to -32767,
        // symmetric about zero.
        const std::int32_t values[4] = {Round(x * 32767), Round(y * 32767), Round(z * 32767), 32767};
        PutShorts(at, values, type == D3DDECLTYPE_SHORT2N ? 2 : 4);
        break;
    }
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_USHORT4N: {
        const std::int32_t values[4] = {Round(x * 65535), Round(y * 65535), Round(z * 65535), 65535};
        PutShorts(at, values, type == D3DDECLTYPE_USHORT2N ? 2 : 4);
        break;
    }
    case D3DDECLTYPE_UDEC3:
        PutTenBits(at, Round(x), Round(y), Round(z));
        break;
    case D3DDECLTYPE_DEC3N:
        // 511 is the largest signed ten-bit value, so -1 is stored as -511 and comes back from
        // VertexElementRead3 as exactly -1.
        PutTenBits(at, Round(x * 511), Round(y * 511), Round(z * 511));
        break;
    default:
        break;
    }
}

template <typename Component>
std::uint32_t WriteAll(std::uint8_t type, void* destination, std::uint32_t count, std::uint32_t stride,
                       Component component)
{
    auto* at = static_cast<std::uint8_t*>(destination);
    // Only the element's own bytes are touched at each step, so other elements interleaved in the
    // same vertex survive. The destination must point at this element in the first vertex, not at
    // the vertex start.
    for (std::uint32_t i = 0; i < count; ++i, at += stride) {
        float xyz[3];
        component(i, xyz);
        WriteElement(type, at, xyz[0], xyz[1], xyz[2]);
    }
    // The size of one element, not of everything written, and the same even for a count of 0.
    return VertexElementSize(type);
}

std::int32_t Short(const std::uint8_t* element, int i)
{
    // Copied out rather than read through a cast pointer, as an element may lie at any address.
    std::int16_t value;
    std::memcpy(&value, element + 2 * i, 2);
    return value;
}

std::int32_t UnsignedShort(const std::uint8_t* element, int i)
{
    std::uint16_t value;
    std::memcpy(&value, element + 2 * i, 2);
    return value;
}

// Bit 9 is the sign of a ten-bit field: 0x201 is 513, and 513 - 1024 gives -511, while 0x1FF stays
// 511.
std::int32_t SignExtendTen(std::uint32_t field)
{
    return (field & 0x200) != 0 ? static_cast<std::int32_t>(field) - 0x400 : static_cast<std::int32_t>(field);
}

}  // namespace

std::uint32_t VertexElementSize(std::uint8_t type)
{
    // Types past the end of the table, such as D3DDECLTYPE_UNUSED, have size 0.
    return type < sizeof kSizes / sizeof kSizes[0] ? kSizes[type] : 0;
}

std::uint32_t VertexElementsWriteVectors(std::uint8_t type, void* destination, const Vector3* source,
                                         std::uint32_t count, std::uint32_t stride)
{
    // The block copy is right only when the destination elements are packed as tightly as the
    // source; with a larger stride it would overwrite the data between them.
    if (type == D3DDECLTYPE_FLOAT3 && stride == sizeof(Vector3)) {
        std::memcpy(destination, source, sizeof(Vector3) * count);
        return VertexElementSize(type);
    }
    return WriteAll(type, destination, count, stride, [source](std::uint32_t i, float* xyz) {
        xyz[0] = source[i].x;
        xyz[1] = source[i].y;
        xyz[2] = source[i].z;
    });
}

std::uint32_t VertexElementsWriteInterpolated(std::uint8_t type, void* destination, const Vector3* a, const Vector3* b,
                                              float factor, std::uint32_t count, std::uint32_t stride)
{
    return WriteAll(type, destination, count, stride, [=](std::uint32_t i, float* xyz) {
        // A factor of 0 gives a and 1 gives b; between 2 and 6 a factor of 0.25 gives 3. The
        // factor is not limited, so values outside 0 to 1 extrapolate.
        xyz[0] = a[i].x + factor * (b[i].x - a[i].x);
        xyz[1] = a[i].y + factor * (b[i].y - a[i].y);
        xyz[2] = a[i].z + factor * (b[i].z - a[i].z);
    });
}

std::uint32_t VertexElementsWritePackedNormals(std::uint8_t type, void* destination, const PackedNormal* source,
                                               std::uint32_t count, std::uint32_t stride)
{
    return WriteAll(type, destination, count, stride, [source](std::uint32_t i, float* xyz) {
        // A stored 64 becomes 0.5 and 127 becomes 0.9921875, so the result stays just under 1 for
        // a component of 127. The target format then applies its own scale.
        xyz[0] = static_cast<float>(source[i].x) / 128.0f;
        xyz[1] = static_cast<float>(source[i].y) / 128.0f;
        xyz[2] = static_cast<float>(source[i].z) / 128.0f;
    });
}

std::uint32_t VertexElementsWriteTexCoords(std::uint8_t type, void* destination, const TexCoords* source,
                                           std::uint32_t count, std::uint32_t stride)
{
    if (type == D3DDECLTYPE_FLOAT2 && stride == sizeof(TexCoords)) {
        std::memcpy(destination, source, sizeof(TexCoords) * count);
        return VertexElementSize(type);
    }
    return WriteAll(type, destination, count, stride, [source](std::uint32_t i, float* xyz) {
        xyz[0] = source[i].u;
        xyz[1] = source[i].v;
        // Formats with more than two components get 0 for the third; the fourth comes from
        // WriteElement.
        xyz[2] = 0.0f;
    });
}

// Turns colours stored as red, green, blue, alpha bytes into D3DCOLOR words and tells whether any
// of them is not fully opaque. With a count of 0 the answer is false.
bool VertexColorsWrite(void* destination, const std::uint32_t* colors, std::uint32_t count, std::uint32_t stride)
{
    auto* at = static_cast<std::uint8_t*>(destination);
    bool translucent = false;
    for (std::uint32_t i = 0; i < count; ++i, at += stride) {
        std::uint8_t rgba[4];
        std::memcpy(rgba, &colors[i], 4);
        // Source bytes 0x11, 0x22, 0x33, 0x80 give the word 0x80112233. Building it with shifts
        // puts alpha in the top byte, where Direct3D expects it.
        const std::uint32_t word =
            (std::uint32_t{rgba[3]} << 24) | (std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2];
        std::memcpy(at, &word, 4);
        translucent = translucent || rgba[3] != 0xFF;
    }
    return translucent;
}

void VertexElementRead3(std::uint8_t type, float out[3], const void* element)
{
    const auto* at = static_cast<const std::uint8_t*>(element);
    // Components the format does not hold read as 0, and so does the whole result for a type
    // without a case below.
    out[0] = out[1] = out[2] = 0.0f;
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4:
        // Copies one float for FLOAT1, two for FLOAT2 and three for the others; the fourth of a
        // FLOAT4 is left out, as out has room for three.
        std::memcpy(out, at, sizeof(float) * (type < D3DDECLTYPE_FLOAT3 ? type + 1u : 3u));
        break;
    case D3DDECLTYPE_D3DCOLOR:
        // Red sits in the third byte, so the order is reversed again to match what WriteElement
        // stored.
        out[0] = at[2] / 255.0f;
        out[1] = at[1] / 255.0f;
        out[2] = at[0] / 255.0f;
        break;
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N: {
        const float scale = type == D3DDECLTYPE_UBYTE4 ? 1.0f : 1.0f / 255.0f;
        for (int i = 0; i < 3; ++i) {
            out[i] = at[i] * scale;
        }
        break;
    }
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_SHORT4N: {
        const float scale = type == D3DDECLTYPE_SHORT2 || type == D3DDECLTYPE_SHORT4 ? 1.0f : 1.0f / 32767.0f;
        // The two-component formats stop at 2, since a third read would run into the next element
        // of the vertex.
        const int components = type == D3DDECLTYPE_SHORT2 || type == D3DDECLTYPE_SHORT2N ? 2 : 3;
        for (int i = 0; i < components; ++i) {
            out[i] = static_cast<float>(Short(at, i)) * scale;
        }
        break;
    }
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_USHORT4N: {
        const int components = type == D3DDECLTYPE_USHORT2N ? 2 : 3;
        for (int i = 0; i < components; ++i) {
            out[i] = static_cast<float>(UnsignedShort(at, i)) / 65535.0f;
        }
        break;
    }
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N: {
        std::uint32_t word;
        std::memcpy(&word, at, 4);
        for (int i = 0; i < 3; ++i) {
            // Field i starts at bit 10 * i, the layout PutTenBits writes; the top two bits are
            // ignored.
            const std::uint32_t field = (word >> (10 * i)) & 0x3FF;
            out[i] = type == D3DDECLTYPE_UDEC3 ? static_cast<float>(field)
                                               : static_cast<float>(SignExtendTen(field)) / 511.0f;
        }
        break;
    }
    default:
        break;
    }
}

void VertexElementRead2(std::uint8_t type, float out[2], const void* element)
{
    // VertexElementRead3 always sets three floats, so it needs a buffer of its own; the caller's
    // array has room for two.
    float three[3];
    VertexElementRead3(type, three, element);
    out[0] = three[0];
    out[1] = three[1];
}

}  // namespace ox
