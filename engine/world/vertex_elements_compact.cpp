// The element writers and type helpers the program keeps for tools but never calls itself:
// four-component and colour-byte writers, array bounds, and the compact type choice.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/world/vertex_elements.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

namespace {

// The device's capability bits of the unsigned normalised 16-bit types.
constexpr std::uint32_t kDeclTypeUnsignedShort2N = 0x010;
constexpr std::uint32_t kDeclTypeUnsignedShort4N = 0x020;

// Rounds to nearest with halves away from zero, then keeps the low 16 bits, so one routine serves
// signed and unsigned fields: -32767 is stored as 0x8001, the two's complement pattern. The value
// is not clamped, so the caller must keep it in the range of its type.
void PutShort(std::uint8_t* at, float value)
{
    const auto word = static_cast<std::uint16_t>(std::lround(value));
    std::memcpy(at, &word, 2);
}

std::uint32_t WriteColorBytes(std::uint8_t type, void* destination, const std::uint32_t* colors,
                              const std::uint8_t* table, std::uint32_t count, std::uint32_t stride)
{
    auto* at = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t i = 0; i < count; ++i, at += stride) {
        std::uint8_t rgba[4];
        std::memcpy(rgba, &colors[i], 4);
        // The table, when there is one, maps alpha as well as the three colours, and it does so
        // before any reordering, so its index is the source byte.
        if (table) {
            for (std::uint8_t& channel : rgba) {
                channel = table[channel];
            }
        }
        switch (type) {
        // A D3DCOLOR lies in memory as blue, green, red, alpha, so red and blue change places:
        // source bytes 10, 20, 30, 40 are written as 30, 20, 10, 40.
        case D3DDECLTYPE_D3DCOLOR: {
            const std::uint8_t bgra[4] = {rgba[2], rgba[1], rgba[0], rgba[3]};
            std::memcpy(at, bgra, 4);
            break;
        }
        case D3DDECLTYPE_UBYTE4:
            std::memcpy(at, rgba, 4);
            break;
        case D3DDECLTYPE_SHORT2:
        case D3DDECLTYPE_SHORT4:
            // Channels stay whole numbers from 0 to 255, without scaling. SHORT2 takes only red
            // and green.
            for (int c = 0; c < (type == D3DDECLTYPE_SHORT2 ? 2 : 4); ++c) {
                PutShort(at + 2 * c, rgba[c]);
            }
            break;
        default:
            break;
        }
    }
    return VertexElementSize(type);
}

// Both limits are inclusive, so components of exactly 1, and of -1 or 0 at the lower end, still
// count as within range.
bool WithinUnit(const float* lowest, const float* highest, std::int32_t components, bool signedRange)
{
    for (std::int32_t c = 0; c < components; ++c) {
        if (highest[c] > 1.0f || lowest[c] < (signedRange ? -1.0f : 0.0f)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::uint32_t VertexElementsWriteQuads(std::uint8_t type, void* destination, const float (*source)[4],
                                       std::uint32_t count, std::uint32_t stride)
{
    auto* at = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t i = 0; i < count; ++i, at += stride) {
        for (int c = 0; c < 4; ++c) {
            switch (type) {
            case D3DDECLTYPE_FLOAT4:
                std::memcpy(at + 4 * c, &source[i][c], 4);
                break;
            case D3DDECLTYPE_SHORT4N:
                // 1 becomes 32767 and -1 becomes -32767, so -32768 is not produced from [-1, 1];
                // 0.5 gives 16383.5, stored as 16384.
                PutShort(at + 2 * c, source[i][c] * 32767.0f);
                break;
            case D3DDECLTYPE_USHORT4N:
                PutShort(at + 2 * c, source[i][c] * 65535.0f);
                break;
            default:
                break;
            }
        }
    }
    return VertexElementSize(type);
}

std::uint32_t VertexElementsWriteColorBytes(std::uint8_t type, void* destination, const std::uint32_t* colors,
                                            std::uint32_t count, std::uint32_t stride)
{
    return WriteColorBytes(type, destination, colors, nullptr, count, stride);
}

std::uint32_t VertexElementsWriteColorBytesMapped(std::uint8_t type, void* destination, const std::uint32_t* colors,
                                                  const std::uint8_t table[256], std::uint32_t count,
                                                  std::uint32_t stride)
{
    return WriteColorBytes(type, destination, colors, table, count, stride);
}

BoundingBox VertexBoundsOf3(const Vector3* source, std::uint32_t count)
{
    // Value-initialised because an empty array skips the calculation and returns this box as it
    // is.
    BoundingBox box{};
    if (count > 0) {
        BoundingBoxCalculate(&box, source, static_cast<std::int32_t>(count));
    }
    return box;
}

void VertexBoundsOf2(const TexCoords* source, std::uint32_t count, TexCoords* lowest, TexCoords* highest)
{
    *lowest = TexCoords{0, 0};
    *highest = TexCoords{0, 0};
    // The first element replaces the zeros instead of being compared with them; otherwise the
    // origin would be drawn into the bounds. For (2, 3) and (4, 1) the results are (2, 1) and (4,
    // 3).
    for (std::uint32_t i = 0; i < count; ++i) {
        *lowest = i == 0 ? source[i] : TexCoords{std::min(lowest->u, source[i].u), std::min(lowest->v, source[i].v)};
        *highest = i == 0 ? source[i] : TexCoords{std::max(highest->u, source[i].u), std::max(highest->v, source[i].v)};
    }
}

std::uint8_t VertexCompactType(const float* lowest, const float* highest, std::int32_t components,
                               std::uint32_t declTypes)
{
    // FLOAT1 to FLOAT4 are consecutive values, so three components give FLOAT1 + 2, which is
    // FLOAT3. This needs components from 1 to 4.
    const std::uint8_t floats = static_cast<std::uint8_t>(D3DDECLTYPE_FLOAT1 + components - 1);
    const bool signedRange = WithinUnit(lowest, highest, components, true);
    if (!signedRange) {
        return floats;
    }
    const bool unsignedRange = WithinUnit(lowest, highest, components, false);
    // Tested before the 16-bit types because it packs three components into 4 bytes where a
    // four-component short type takes 8. Data within [0, 1] takes it too.
    if (components == 3 && (declTypes & D3DDTCAPS_DEC3N) != 0) {
        return D3DDECLTYPE_DEC3N;
    }
    // The 16-bit types exist only with two or four components, so one component is widened to two
    // and three to four.
    const bool pair = components <= 2;
    // Unsigned comes first because it spends all 16 bits on [0, 1], a step of 1/65535 against
    // 1/32767. Without the capability, the same data can still use the signed type below.
    if (unsignedRange && (declTypes & (pair ? kDeclTypeUnsignedShort2N : kDeclTypeUnsignedShort4N)) != 0) {
        return pair ? D3DDECLTYPE_USHORT2N : D3DDECLTYPE_USHORT4N;
    }
    if ((declTypes & (pair ? D3DDTCAPS_SHORT2N : D3DDTCAPS_SHORT4N)) != 0) {
        return pair ? D3DDECLTYPE_SHORT2N : D3DDECLTYPE_SHORT4N;
    }
    return floats;
}

}  // namespace ox
