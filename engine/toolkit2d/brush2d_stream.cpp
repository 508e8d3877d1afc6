/*
 * Writes a brush as a chunk and reads it back: a fixed body of mark, floats, flags, half-width and
 * texture indicator, then a nested texture chunk if there is one. Reading goes through a
 * ChunkBody, standing alone or inside an enclosing one, and creates the brush only once the body
 * has been finished successfully. The size function and the writer must agree, because the size
 * goes into the header ahead of the data. The material is not stored.
 */
#include <cstddef>
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/raster.h"
#include "engine/core/stream_typed.h"
#include "engine/core/texture.h"
#include "engine/core/texture_stream.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/chunk_body.h"
#include "engine/toolkit2d/nested_chunks.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

constexpr std::int32_t kBrushBodyMark = 1;
// The 24 floats of the colours and coordinates, from the top-left colour to the bottom step's.
constexpr std::uint32_t kBrushFloats = 24;
// 4 bytes of mark, 96 of floats, then 4 each for flags, half-width and texture indicator: 112
// bytes, without the chunk header.
constexpr std::uint32_t kBrushBodySize = 4 + kBrushFloats * 4 + 4 + 4 + 4;
// Textures whose sides are not powers of two wrap on no device: they are clamped both ways.
constexpr std::uint8_t kAddressingClampBoth = 0x33;

void PutFloats(const Brush2D* brush, float* out)
{
    // The copy runs on from topLeft through the members up to packedColour, so their order in
    // Brush2D is the stored order. Swapping two of them would change the format even though the
    // offset assertion still holds.
    std::memcpy(out, &brush->topLeft, kBrushFloats * sizeof(float));
}

void TakeFloats(Brush2D* brush, const float* in)
{
    std::memcpy(&brush->topLeft, in, kBrushFloats * sizeof(float));
}

bool IsPowerOfTwo(std::int32_t value)
{
    // Clearing the lowest set bit of a power of two leaves nothing: 64 & 63 is 0, but 96 & 95 is
    // 64. Zero would pass the bit test, so it is excluded first.
    return value > 0 && (value & (value - 1)) == 0;
}

static_assert(offsetof(Brush2D, packedColour) == kBrushFloats * sizeof(float), "the floats lie together");

Brush2D* ReadBrush(Stream* stream, ChunkBody* enclosing)
{
    ChunkBody body;
    if (!ChunkBodyOpen(&body, stream, kChunkBrush2D, enclosing)) {
        return nullptr;
    }
    std::int32_t mark = 0;
    float floats[kBrushFloats];
    std::int32_t flags = 0;
    float halfWidth = 0.0f;
    std::int32_t hasTexture = 0;
    // The reads follow the order of the body and stop at the first failure. After a wrong mark,
    // reading goes on only if ChunkBodyRefuse returns true.
    if (!ChunkBodyReadInt32(&body, &mark, 1) || (mark != kBrushBodyMark && !ChunkBodyRefuse(&body)) ||
        !ChunkBodyReadReal(&body, floats, kBrushFloats) || !ChunkBodyReadInt32(&body, &flags, 1) ||
        !ChunkBodyReadReal(&body, &halfWidth, 1) || !ChunkBodyReadInt32(&body, &hasTexture, 1)) {
        return nullptr;
    }
    Texture* texture = nullptr;
    if (hasTexture != 0) {
        ChunkBody nested;
        if (!ChunkBodyOpenNested(&nested, &body, kChunkTexture)) {
            return nullptr;
        }
        texture = TextureStreamRead(stream);
        if (texture == nullptr) {
            return nullptr;
        }
        if (texture->raster != nullptr &&
            (!IsPowerOfTwo(texture->raster->width) || !IsPowerOfTwo(texture->raster->height))) {
            texture->addressing = kAddressingClampBoth;
        }
    }
    // The body is finished first, so a chunk that fails there allocates no brush. The texture
    // reference is still held locally here and must be destroyed if no brush can take it over.
    Brush2D* brush = ChunkBodyFinish(&body) ? Brush2DCreate() : nullptr;
    if (brush == nullptr) {
        if (texture != nullptr) {
            TextureDestroy(texture);
        }
        return nullptr;
    }
    TakeFloats(brush, floats);
    // Only the textured bit is taken from the stream; the refresh below works out the gradient bit
    // from the floats just loaded.
    brush->flags = static_cast<std::uint32_t>(flags) & kBrush2DTextured;
    brush->halfWidth = halfWidth;
    if (texture != nullptr) {
        // The reference the read took becomes the brush's.
        brush->texture = texture;
        brush->flags |= kBrush2DTextured;
    }
    Brush2DRefreshColour(brush);
    return brush;
}

}  // namespace

std::uint32_t Brush2DStreamGetSize(const Brush2D* brush)
{
    if (brush == nullptr) {
        return 0;
    }
    std::uint32_t size = kChunkHeaderSize + kBrushBodySize;
    if (brush->texture != nullptr) {
        size += kChunkHeaderSize + TextureStreamGetSize(brush->texture);
    }
    return size;
}

const Brush2D* Brush2DStreamWrite(const Brush2D* brush, Stream* stream)
{
    if (brush == nullptr || stream == nullptr) {
        return nullptr;
    }
    // The header records the length after itself, so its own size is taken off: 112 for a brush
    // without a texture.
    if (StreamWriteChunkHeader(stream, kChunkBrush2D, Brush2DStreamGetSize(brush) - kChunkHeaderSize,
                               kChunkWriteVersion, kChunkWriteBuild) == nullptr) {
        return nullptr;
    }
    float floats[kBrushFloats];
    PutFloats(brush, floats);
    const std::int32_t mark = kBrushBodyMark;
    const auto flags = static_cast<std::int32_t>(brush->flags);
    const std::int32_t hasTexture = brush->texture != nullptr ? 1 : 0;
    // A failure returns null but does not take back what has already gone into the stream.
    if (StreamWriteInt32(stream, &mark, 4) == nullptr || StreamWriteReal(stream, floats, sizeof(floats)) == nullptr ||
        StreamWriteInt32(stream, &flags, 4) == nullptr || StreamWriteReal(stream, &brush->halfWidth, 4) == nullptr ||
        StreamWriteInt32(stream, &hasTexture, 4) == nullptr) {
        return nullptr;
    }
    // The texture writer puts out its chunk header itself.
    if (brush->texture != nullptr && TextureStreamWrite(brush->texture, stream) == nullptr) {
        return nullptr;
    }
    return brush;
}

Brush2D* Brush2DStreamRead(Stream* stream)
{
    return ReadBrush(stream, nullptr);
}

Brush2D* Brush2DStreamReadWithin(ChunkBody* enclosing)
{
    // The enclosing body must not be null, as it supplies the stream for the brush's own body.
    return ReadBrush(enclosing->stream, enclosing);
}

}  // namespace ox
