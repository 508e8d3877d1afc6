/*
 * Expands particle channels into vertices, one attribute per pass. Each writer walks the
 * particles, reads its channel row or a constant, and stores the result at that attribute's offset
 * within the target's stride; the passes touch separate bytes, so their order does not matter, but
 * the layout must be settled before the first. Quad writers share one corner order, set by
 * PutQuad, which colours and texture coordinates must follow. The two choosing functions turn the
 * batch flags into function pointers once, with size, turn, offset and corner count fixed as
 * template arguments, so the loops test no flags.
 */
#include "engine/world/particle_batch_instancers.h"

#include <cmath>
#include <cstring>

#include "engine/core/vector_math.h"

namespace ox {

namespace {

// Also returned as verticesPerParticle, so the room Instance locks matches the vertices written
// here.
constexpr std::int32_t kQuadCorners = 4;

// Where the particle's row of the channel starts.
const std::uint8_t* RowOf(const ParticleChannel& channel, std::int32_t particle)
{
    // Widened before multiplying, so the product is not limited to 32 bits. The stride alone
    // separates rows, so the same code reads planar and interleaved storage: particle 3 at stride
    // 48 starts at byte 144.
    return static_cast<const std::uint8_t*>(channel.data) + static_cast<std::ptrdiff_t>(particle) * channel.stride;
}

// Copying instead of casting the pointer asks no alignment of the caller's raw data. The channel
// must exist, which holds because a writer is chosen only when the flag of the channel it reads is
// set.
template <typename T> T At(const ParticleChannel& channel, std::int32_t particle)
{
    T value;
    std::memcpy(&value, RowOf(channel, particle), sizeof value);
    return value;
}

template <typename T>
void Put(const ParticleVertexTarget* target, std::int32_t vertex, std::uint32_t offset, const T& value)
{
    // For position, colour and texture coordinates the stride is 24, so the colour (offset 12) of
    // vertex 5 goes to byte 5 × 24 + 12 = 132.
    std::memcpy(target->vertices + static_cast<std::size_t>(vertex) * target->stride + offset, &value, sizeof value);
}

// Writes the value into all corners of a particle's quad.
template <typename T>
void PutCorners(const ParticleVertexTarget* target, std::int32_t particle, std::uint32_t offset, const T& value)
{
    for (std::int32_t corner = 0; corner < kQuadCorners; ++corner) {
        Put(target, particle * kQuadCorners + corner, offset, value);
    }
}

// Right and up are half extents. The corners run -right -up, +right -up, +right +up, -right +up;
// the shared indices, corner colours and texture coordinates depend on this order. With the centre
// at the origin, right (-1, 0, 0) and up (0, 1, 0), the first corner is (1, -1, 0) and the third
// (-1, 1, 0).
void PutQuad(const ParticleVertexTarget* target, std::int32_t particle, const Vector3& centre, const Vector3& right,
             const Vector3& up)
{
    const std::int32_t first = particle * kQuadCorners;
    Put(target, first, 0, Vector3Difference(Vector3Difference(centre, right), up));
    Put(target, first + 1, 0, Vector3Difference(Vector3Sum(centre, right), up));
    Put(target, first + 2, 0, Vector3Sum(Vector3Sum(centre, right), up));
    Put(target, first + 3, 0, Vector3Sum(Vector3Difference(centre, right), up));
}

// How the quads of a layout get their size and turn.
enum class QuadShape {
    kConstantSize,
    kSize,
    kRotationConstantSize,
    kRotationSize,
};

// Each particle is turned first, then offset, then sized. The offset therefore follows the turned
// axes but is not scaled by the size.
template <QuadShape Shape, bool Offset>
void QuadPositions(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    // These drive the if constexpr branches below, so a shape without a rotation or size channel
    // contains no read of it.
    constexpr bool kTurned = Shape == QuadShape::kRotationConstantSize || Shape == QuadShape::kRotationSize;
    constexpr bool kSized = Shape == QuadShape::kSize || Shape == QuadShape::kRotationSize;
    const ParticleTableConstants& constants = table->constants;
    for (std::int32_t k = 0; k < count; ++k) {
        Vector3 right = target->axes.right;
        Vector3 up = target->axes.up;
        if constexpr (kTurned) {
            const float angle = At<float>(table->channels[kChannelRotation], k);
            const float cosine = std::cos(angle);
            const float sine = std::sin(angle);
            // Held in a temporary because the new up still needs the old right. With right (1, 0,
            // 0), up (0, 1, 0) and a quarter turn, right becomes (0, -1, 0) and up (1, 0, 0); an
            // offset of (2, 0) then moves the centre by (0, -2, 0).
            const Vector3 turnedRight = Vector3Difference(Vector3Scaled(right, cosine), Vector3Scaled(up, sine));
            up = Vector3Sum(Vector3Scaled(right, sine), Vector3Scaled(up, cosine));
            right = turnedRight;
        }
        Vector3 centre = At<Vector3>(table->channels[kChannelPosition], k);
        if constexpr (Offset) {
            centre = Vector3Sum(
                centre, Vector3Sum(Vector3Scaled(right, constants.offset.x), Vector3Scaled(up, constants.offset.y)));
        }
        Vector2 size = constants.size;
        if constexpr (kSized) {
            size = At<Vector2>(table->channels[kChannelSize], k);
        }
        // Halved because PutQuad goes both ways from the centre: a size of 4 by 2 reaches 2 along
        // right and 1 along up. Axes that are not of unit length scale the quad further.
        PutQuad(target, k, centre, Vector3Scaled(right, size.x * 0.5f), Vector3Scaled(up, size.y * 0.5f));
    }
}

// The particle's matrix: half its right and up rows around its position row.
template <bool Offset>
void MatrixQuadPositions(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    const Vector2 offset = table->constants.offset;
    for (std::int32_t k = 0; k < count; ++k) {
        const Matrix matrix = At<Matrix>(table->channels[kChannelMatrix], k);
        Vector3 centre = matrix.pos;
        if constexpr (Offset) {
            // The offset is multiplied by the full rows, so it counts in quad widths and heights:
            // with a right row of length 6, an offset x of 0.5 moves the centre 3 units, to the
            // quad's edge.
            centre = Vector3Sum(centre,
                                Vector3Sum(Vector3Scaled(matrix.right, offset.x), Vector3Scaled(matrix.up, offset.y)));
        }
        const Vector3 right = Vector3Scaled(matrix.right, 0.5f);
        const Vector3 up = Vector3Scaled(matrix.up, 0.5f);
        // The matrix's corners run the other way round: p + r - u first.
        PutQuad(target, k, centre, Vector3Scaled(right, -1.0f), up);
    }
}

// The first two corners lie on the -up side and take v1, so the image stands upright with v
// growing downwards. The rectangle 0, 0, 0.5, 0.25 gives (0, 0.25), (0.5, 0.25), (0.5, 0), (0, 0).
void PutRectangle(const ParticleVertexTarget* target, std::int32_t particle, const float* rectangle)
{
    const std::int32_t first = particle * kQuadCorners;
    const std::uint32_t at = target->texCoordOffset;
    Put(target, first, at, Vector2{rectangle[0], rectangle[3]});
    Put(target, first + 1, at, Vector2{rectangle[2], rectangle[3]});
    Put(target, first + 2, at, Vector2{rectangle[2], rectangle[1]});
    Put(target, first + 3, at, Vector2{rectangle[0], rectangle[1]});
}

// Pairs are stored in PutQuad's corner order and are not rearranged: corner 2 takes floats 4 and
// 5.
void PutPairs(const ParticleVertexTarget* target, std::int32_t particle, const float* pairs)
{
    for (std::int32_t corner = 0; corner < kQuadCorners; ++corner) {
        Put(target, particle * kQuadCorners + corner, target->texCoordOffset,
            Vector2{pairs[2 * corner], pairs[2 * corner + 1]});
    }
}

// Reads 16 bytes from each row, which become the 32 bytes of four corners.
void RectangleTexCoords(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    for (std::int32_t k = 0; k < count; ++k) {
        float rectangle[4];
        std::memcpy(rectangle, RowOf(table->channels[kChannelTexCoords], k), sizeof rectangle);
        PutRectangle(target, k, rectangle);
    }
}

void PairTexCoords(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    for (std::int32_t k = 0; k < count; ++k) {
        float pairs[8];
        std::memcpy(pairs, RowOf(table->channels[kChannelCornerTexCoords], k), sizeof pairs);
        PutPairs(target, k, pairs);
    }
}

// Reads only the first four floats of the constant array. ConstantPairTexCoords reads all eight of
// the same array, so the flags decide what its contents mean.
void ConstantRectangleTexCoords(const ParticleChannelTable* table, std::int32_t count,
                                const ParticleVertexTarget* target)
{
    for (std::int32_t k = 0; k < count; ++k) {
        PutRectangle(target, k, table->constants.texCoords);
    }
}

void ConstantPairTexCoords(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    for (std::int32_t k = 0; k < count; ++k) {
        PutPairs(target, k, table->constants.texCoords);
    }
}

// The stored bytes run red, green, blue, alpha, while a diffuse vertex colour is an ARGB word, so
// they are repacked, once per particle. Corners is 4 for quads and 1 for point sprites, and must
// equal the batch's verticesPerParticle.
template <std::int32_t Corners>
void ParticleColours(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    for (std::int32_t k = 0; k < count; ++k) {
        const std::uint32_t word = ParticleColourWord(At<ParticleColour>(table->channels[kChannelColour], k));
        for (std::int32_t corner = 0; corner < Corners; ++corner) {
            Put(target, k * Corners + corner, target->colourOffset, word);
        }
    }
}

// Colour i of the row goes to corner i in PutQuad's order, so the channel's rows must hold 16
// bytes.
void CornerColours(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    const ParticleChannel& channel = table->channels[kChannelCornerColours];
    for (std::int32_t k = 0; k < count; ++k) {
        ParticleColour corners[kQuadCorners];
        std::memcpy(corners, RowOf(channel, k), sizeof corners);
        for (std::int32_t corner = 0; corner < kQuadCorners; ++corner) {
            Put(target, k * kQuadCorners + corner, target->colourOffset, ParticleColourWord(corners[corner]));
        }
    }
}

void ConstantCornerColours(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    for (std::int32_t k = 0; k < count; ++k) {
        for (std::int32_t corner = 0; corner < kQuadCorners; ++corner) {
            Put(target, k * kQuadCorners + corner, target->colourOffset,
                ParticleColourWord(table->constants.cornerColours[corner]));
        }
    }
}

// With one word for the whole batch the particles need not be told apart: 10 quads are simply 40
// vertices in a row.
template <std::int32_t Corners>
void ConstantColours(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    const std::uint32_t word = ParticleColourWord(table->constants.colour);
    for (std::int32_t vertex = 0; vertex < count * Corners; ++vertex) {
        Put(target, vertex, target->colourOffset, word);
    }
}

// All corners share the particle's normal, copied as stored. Draw turns D3DRS_NORMALIZENORMALS
// off, so a normal that is not of unit length changes the brightness.
template <std::int32_t Corners>
void Normals(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    for (std::int32_t k = 0; k < count; ++k) {
        const Vector3 normal = At<Vector3>(table->channels[kChannelNormal], k);
        for (std::int32_t corner = 0; corner < Corners; ++corner) {
            Put(target, k * Corners + corner, target->normalOffset, normal);
        }
    }
}

template <bool Offset, bool Sized>
void PointPositions(const ParticleChannelTable* table, std::int32_t count, const ParticleVertexTarget* target)
{
    for (std::int32_t k = 0; k < count; ++k) {
        Vector3 position = At<Vector3>(table->channels[kChannelPosition], k);
        if constexpr (Offset) {
            // The offset goes straight onto x and y; the target's axes are not used for points.
            position.x += table->constants.offset.x;
            position.y += table->constants.offset.y;
        }
        Put(target, k, 0, position);
        if constexpr (Sized) {
            // A point has a single size, so the width is taken and the height ignored.
            Put(target, k, target->pointSizeOffset, At<Vector2>(table->channels[kChannelSize], k).x);
        }
    }
}

// Turns the run-time offset flag into a template argument, so callers need to settle only the
// shape.
template <QuadShape Shape> ParticleInstancer QuadPositionsFor(std::uint32_t flags)
{
    return (flags & kParticleOffset) != 0 ? &QuadPositions<Shape, true> : &QuadPositions<Shape, false>;
}

// The order of the tests is a priority. A matrix per particle brings its own position, size and
// turn, so it comes first and the other flags except the offset no longer count.
ParticleInstancer QuadPositionInstancer(std::uint32_t flags)
{
    if ((flags & kParticleMatrix) != 0) {
        return (flags & kParticleOffset) != 0 ? &MatrixQuadPositions<true> : &MatrixQuadPositions<false>;
    }
    // The matrix itself reaches the writer through the target's axes, filled by QuadAxes, so the
    // ordinary constant-size shape serves here. Size and rotation channels are not read.
    if ((flags & kParticleConstantMatrix) != 0) {
        return QuadPositionsFor<QuadShape::kConstantSize>(flags);
    }
    // A constant rotation is not tested, because QuadAxes has already turned the shared axes by
    // it.
    const bool turned = (flags & kParticleRotation) != 0;
    const bool sized = (flags & kParticleSize) != 0;
    if (turned) {
        return sized ? QuadPositionsFor<QuadShape::kRotationSize>(flags)
                     : QuadPositionsFor<QuadShape::kRotationConstantSize>(flags);
    }
    return sized ? QuadPositionsFor<QuadShape::kSize>(flags) : QuadPositionsFor<QuadShape::kConstantSize>(flags);
}

// Channels per particle are tested before constants, and rectangles before corner pairs: flags
// 0x180 ask for both channels and get the rectangle. Null tells Instance to skip the pass.
ParticleInstancer TexCoordInstancer(std::uint32_t flags)
{
    if ((flags & kParticleTexCoords) != 0) {
        return &RectangleTexCoords;
    }
    if ((flags & kParticleCornerTexCoords) != 0) {
        return &PairTexCoords;
    }
    if ((flags & kParticleConstantTexCoords) != 0) {
        return &ConstantRectangleTexCoords;
    }
    if ((flags & kParticleConstantCornerTexCoords) != 0) {
        return &ConstantPairTexCoords;
    }
    return nullptr;
}

ParticleInstancer QuadColourInstancer(std::uint32_t flags)
{
    if ((flags & kParticleColour) != 0) {
        return &ParticleColours<kQuadCorners>;
    }
    if ((flags & kParticleCornerColours) != 0) {
        return &CornerColours;
    }
    if ((flags & kParticleConstantCornerColours) != 0) {
        return &ConstantCornerColours;
    }
    // The fallback is never null, but Instance runs it only when the vertex format has a diffuse
    // colour.
    return &ConstantColours<kQuadCorners>;
}

}  // namespace

ParticleInstancers ParticleChooseQuadInstancers(std::uint32_t flags)
{
    // Filled by position, so the order must match the fields of ParticleInstancers; the three
    // writers after the first share one type, and the compiler would not notice a swap.
    return ParticleInstancers{QuadPositionInstancer(flags), TexCoordInstancer(flags), QuadColourInstancer(flags),
                              (flags & kParticleNormal) != 0 ? &Normals<kQuadCorners> : nullptr, kQuadCorners};
}

ParticleInstancers ParticleChoosePointInstancers(std::uint32_t flags)
{
    const bool offset = (flags & kParticleOffset) != 0;
    const bool sized = (flags & kParticleSize) != 0;
    ParticleInstancer position = offset ? (sized ? &PointPositions<true, true> : &PointPositions<true, false>)
                                        : (sized ? &PointPositions<false, true> : &PointPositions<false, false>);
    // Corner colours need no case here: both of their flags are in the masks that
    // ChoosePointSprites tests, so such a batch is drawn as quads.
    ParticleInstancer colour = (flags & kParticleColour) != 0 ? &ParticleColours<1> : &ConstantColours<1>;
    // No texture coordinate writer, because the device itself spreads the texture over each
    // sprite.
    return ParticleInstancers{position, nullptr, colour, (flags & kParticleNormal) != 0 ? &Normals<1> : nullptr, 1};
}

}  // namespace ox
