/*
 * Renders particle batches on a null Direct3D 9 device and checks the recorded draws: vertex
 * layout, corner positions, colours, texture coordinates, indices and render states. The drawing
 * tests create a batch from channel flags, fill channels or table constants where the values
 * matter, set the live count, draw inside a scene and inspect the result. The fixture supplies the
 * current camera, whose axes give the expected quads unless a matrix replaces them. Two case
 * tables pair flags and a fill function with expected corners, one for placement and one for
 * surface data. Fill functions leave their channels locked, so the test unlocks the batch before
 * rendering.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/frame.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_particle_device.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/particle_batch.h"
#include "platform/d3d9/null/null_device.h"
#include "platform/d3d9/null/null_display.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

constexpr float kPi = 3.14159265f;

// One vertex decoded into a fixed form, whatever layout it was drawn with. Parts that the layout
// lacks are not read from the vertex, so a test should compare only the parts it asked for.
struct Corner {
    Vector3 position;
    std::uint32_t colour;
    Vector2 uv;
};

class ParticleBatchTest : public WorldTest {
protected:
    void RegisterPlugins() override { ASSERT_EQ(ParticleBatchPluginAttach(), 1); }

    void SetUp() override
    {
        WorldTest::SetUp();
        // The camera's frame is the identity: quads span R = -x and U = +y.
        m_camera = CameraCreate();
        m_frame = FrameCreate();
        FramedObjectSetFrame(&m_camera->object, m_frame);
        // The expected quads are worked out from this camera's axes, so it has to be the current
        // one whenever a batch renders.
        engineInstance->currentCamera = m_camera;
    }

    void TearDown() override
    {
        // Teardown runs against the order of SetUp: the engine drops its pointer before the camera
        // goes, the camera lets go of the frame before either is destroyed, and the base fixture
        // ends last because both were created after its SetUp.
        engineInstance->currentCamera = nullptr;
        FramedObjectSetFrame(&m_camera->object, nullptr);
        CameraDestroy(m_camera);
        FrameDestroy(m_frame);
        WorldTest::TearDown();
    }

    // The draws of one render of the batch inside a scene.
    static std::vector<d3d9::DrawRecord> Render(Atomic* atomic)
    {
        // Earlier records are dropped so that the returned draws belong to this render alone.
        // Tests that render twice or loop over cases rely on this when they check the number of
        // draws.
        Null().ClearRecords();
        // These checks are EXPECT rather than ASSERT because the function returns a value, and
        // GoogleTest's fatal assertions work only in functions returning void.
        EXPECT_EQ(d3d9Device.device->BeginScene(), D3D_OK);
        EXPECT_EQ(atomic->renderCallback(atomic), atomic);
        EXPECT_EQ(d3d9Device.device->EndScene(), D3D_OK);
        // The records are copied out, so clearing the device's list on the next render does not
        // empty a vector that a test still holds.
        return {Null().Draws().begin(), Null().Draws().end()};
    }

    template <typename T>
    static void Write(Atomic* atomic, std::uint32_t channel, std::int32_t particle, const T& value)
    {
        ParticleChannel locked{};
        ASSERT_EQ(ParticleBatchLock(atomic, &locked, channel, kParticleLockWrite), 1) << channel;
        std::memcpy(static_cast<std::uint8_t*>(locked.data) + particle * locked.stride, &value, sizeof value);
        ParticleBatchUnlock(atomic);
    }

    // The first particle's four corners, read from the drawn vertices of the batch's layout.
    static std::vector<Corner> Corners(const d3d9::DrawRecord& draw, bool coloured, bool textured)
    {
        // Vertices are packed as position (12 bytes), then colour (4) if present, then texture
        // coordinates (8) if present. The coordinates therefore start at byte 16 in a coloured
        // vertex and at byte 12 otherwise. The flags must match the batch's real layout, or the
        // bytes are read as the wrong field.
        std::vector<Corner> corners(4);
        for (std::size_t c = 0; c < 4; ++c) {
            const std::uint8_t* vertex = draw.vertices.data() + c * draw.stride;
            std::memcpy(&corners[c].position, vertex, 12);
            std::size_t at = 12;
            if (coloured) {
                std::memcpy(&corners[c].colour, vertex + at, 4);
                at += 4;
            }
            if (textured) {
                std::memcpy(&corners[c].uv, vertex + at, 8);
            }
        }
        return corners;
    }

    Camera* m_camera = nullptr;
    Frame* m_frame = nullptr;
};

// Rebuilds each corner as the centre plus or minus the two half axes and compares it with the
// drawn one. The half axes carry a sign, so a mirrored or wrongly turned quad fails even if it
// covers the same area.
void ExpectQuad(const std::vector<Corner>& corners, Vector3 centre, Vector3 halfRight, Vector3 halfUp, const char* what)
{
    // Corners go round the quad, starting at minus right, minus up. With centre (1, 2, 3),
    // halfRight (-1, 0, 0) and halfUp (0, 4, 0), corner 0 is (2, -2, 3) and corner 2 is (0, 6, 3).
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int c = 0; c < 4; ++c) {
        const Vector3 expected{centre.x + signs[c][0] * halfRight.x + signs[c][1] * halfUp.x,
                               centre.y + signs[c][0] * halfRight.y + signs[c][1] * halfUp.y,
                               centre.z + signs[c][0] * halfRight.z + signs[c][1] * halfUp.z};
        // The tolerance is needed because the sine and cosine of a float quarter turn are not
        // exactly 1 and 0.
        EXPECT_NEAR(corners[c].position.x, expected.x, 1e-5f) << what << " corner " << c;
        EXPECT_NEAR(corners[c].position.y, expected.y, 1e-5f) << what << " corner " << c;
        EXPECT_NEAR(corners[c].position.z, expected.z, 1e-5f) << what << " corner " << c;
    }
}

TEST_F(ParticleBatchTest, CreationFlagsAreNormalised)
{
    // The normalised flags name one source for each property and one storage layout. Here the
    // whole request comes down to the matrix, with planar storage added because interleaving was
    // not asked for.
    EXPECT_EQ(ParticleBatchNormaliseFlags(0x8 | 0x1 | 0x4 | 0x20), kParticleMatrix | kParticlePlanar);
    // An empty request still yields a usable batch: positions in planar storage.
    EXPECT_EQ(ParticleBatchNormaliseFlags(0), kParticlePosition | kParticlePlanar);
    EXPECT_EQ(ParticleBatchNormaliseFlags(kParticleInterleaved | kParticleColour),
              kParticleInterleaved | kParticleColour | kParticlePosition);
    // A channel for each particle wins over the constant of the same property, so the constant bit
    // is dropped.
    EXPECT_EQ(ParticleBatchNormaliseFlags(kParticleTexCoords | kParticleConstantTexCoords),
              kParticleTexCoords | kParticlePosition | kParticlePlanar);
}

TEST_F(ParticleBatchTest, LocksHandOutTheChannelsOfThePlanarOrInterleavedStorage)
{
    Atomic* planar = ParticleBatchCreate(10, kParticleColour | kParticleSize, 0);
    Atomic* interleaved = ParticleBatchCreate(10, kParticleColour | kParticleSize | kParticleInterleaved, 0);
    ASSERT_NE(planar, nullptr);
    ASSERT_NE(interleaved, nullptr);
    // Two channels were requested and the position is added by normalisation, which makes three.
    EXPECT_EQ(ParticleBatchGetChannelCount(planar), 3);
    ParticleChannel position{};
    ParticleChannel size{};
    ParticleChannel colour{};
    ASSERT_EQ(ParticleBatchLock(planar, &position, kParticlePosition, 0), 1);
    ASSERT_EQ(ParticleBatchLock(planar, &size, kParticleSize, 0), 1);
    ASSERT_EQ(ParticleBatchLock(planar, &colour, kParticleColour, 0), 1);
    EXPECT_EQ(position.stride, 12);
    EXPECT_EQ(size.stride, 8);
    // Ten positions of 12 bytes fill 120 bytes and ten sizes of 8 bytes fill 80. The checks use at
    // least rather than equal, so padding between planar channels is allowed but overlap is not.
    EXPECT_GE(static_cast<std::uint8_t*>(size.data), static_cast<std::uint8_t*>(position.data) + 120);
    EXPECT_GE(static_cast<std::uint8_t*>(colour.data), static_cast<std::uint8_t*>(size.data) + 80);
    ASSERT_EQ(ParticleBatchLock(interleaved, &position, kParticlePosition, 0), 1);
    ASSERT_EQ(ParticleBatchLock(interleaved, &colour, kParticleColour, 0), 1);
    // Interleaved, one particle takes 12 + 8 + 4 = 24 bytes, and each channel strides over the
    // whole particle. The colour follows position and size, at byte 20.
    EXPECT_EQ(position.stride, 24);
    EXPECT_EQ(static_cast<std::uint8_t*>(colour.data) - static_cast<std::uint8_t*>(position.data), 20);

    // The structure starts with junk so that the test can tell a failed lock that resets it from
    // one that leaves it untouched.
    ParticleChannel missing{reinterpret_cast<void*>(1), 5};
    EXPECT_EQ(ParticleBatchLock(planar, &missing, kParticleNormal, kParticleLockWrite), 0);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.stride, 0);

    ParticleBatch* batch = ParticleBatchOf(planar);
    // A new batch starts with its dirty bits set, so they are cleared here to show just what the
    // following locks add.
    batch->dirtyBits = 0;
    ParticleBatchLock(planar, &size, kParticleSize, 0);
    ParticleBatchLock(planar, &colour, kParticleColour, kParticleLockWrite);
    // Locks accumulate until the unlock, but only successful write locks leave a trace. The read
    // locks of position, size and colour and the refused lock of the normal channel add nothing.
    EXPECT_EQ(batch->lockBits, kParticleColour | kParticleLockWrite);
    ParticleBatchUnlock(planar);
    EXPECT_EQ(batch->lockBits, 0u);
    // Unlocking moves the pending lock bits into the dirty bits, including the write bit itself.
    EXPECT_EQ(batch->dirtyBits, kParticleColour | kParticleLockWrite);
    ParticleBatchDestroy(planar);
    ParticleBatchDestroy(interleaved);
}

// One way of placing a quad. The flags go to ParticleBatchCreate, and fill writes the first
// particle's channels or the table constants without unlocking. The shift counts only in the run
// that adds kParticleOffset.
struct PositionCase {
    const char* name;
    std::uint32_t flags;
    std::function<void(Atomic*)> fill;
    Vector3 centre;     // before the offset
    Vector3 halfRight;  // of the quad as drawn
    Vector3 halfUp;
    Vector3 shift;  // of the centre by the offset (0.5, 0.25)
};

std::vector<PositionCase> PositionCases()
{
    const Vector3 p{1.0f, 2.0f, 3.0f};
    // The data pointer of a lock addresses particle 0, so the first particle can be written
    // without using the stride. The point is captured by value because the function outlives this
    // scope inside the returned table.
    const auto position = [p](Atomic* atomic) {
        ParticleChannel c{};
        ParticleBatchLock(atomic, &c, kParticlePosition, kParticleLockWrite);
        std::memcpy(c.data, &p, sizeof p);
    };
    const auto size = [](Atomic* atomic) {
        ParticleChannel c{};
        ParticleBatchLock(atomic, &c, kParticleSize, kParticleLockWrite);
        const Vector2 s{4.0f, 6.0f};
        std::memcpy(c.data, &s, sizeof s);
    };
    // A quarter turn takes the right axis to -U and the up axis to R. With size 2 × 8 the half
    // axes become (0, -1, 0) and (-4, 0, 0). The offset turns with them: 0.5 × (0, -1, 0) + 0.25 ×
    // (-1, 0, 0) = (-0.25, -0.5, 0).
    const auto quarterTurn = [](Atomic* atomic) {
        ParticleChannel c{};
        ParticleBatchLock(atomic, &c, kParticleRotation, kParticleLockWrite);
        const float angle = kPi / 2;
        std::memcpy(c.data, &angle, sizeof angle);
    };
    // Constant size 2 × 8; camera axes R = (-1, 0, 0), U = (0, 1, 0).
    return {
        {"constant size", 0, position, p, {-1, 0, 0}, {0, 4, 0}, {-0.5f, 0.25f, 0}},
        {"size", kParticleSize, [=](Atomic* a) { position(a), size(a); }, p, {-2, 0, 0}, {0, 3, 0}, {-0.5f, 0.25f, 0}},
        {"rotation with constant size",
         kParticleRotation,
         [=](Atomic* a) { position(a), quarterTurn(a); },
         p,
         {0, -1, 0},
         {-4, 0, 0},
         {-0.25f, -0.5f, 0}},
        {"rotation with size",
         kParticleRotation | kParticleSize,
         [=](Atomic* a) { position(a), size(a), quarterTurn(a); },
         p,
         {0, -2, 0},
         {-3, 0, 0},
         {-0.25f, -0.5f, 0}},
        {"constant matrix",
         kParticleConstantMatrix,
         [=](Atomic* a) {
             position(a);
             // The constant matrix replaces the camera's axes but not the position or size: half
             // of 2 along right gives (0, 0, 1) and half of 8 along up gives (4, 0, 0). The offset
             // follows the same axes, 0.5 × (0, 0, 1) + 0.25 × (1, 0, 0) = (0.25, 0, 0.5).
             Matrix& m = ParticleBatchOf(a)->table.constants.matrix;
             m.right = Vector3{0, 0, 1};
             m.up = Vector3{1, 0, 0};
         },
         p,
         {0, 0, 1},
         {4, 0, 0},
         {0.25f, 0, 0.5f}},
        {"matrix",
         kParticleMatrix,
         [](Atomic* a) {
             ParticleChannel c{};
             ParticleBatchLock(a, &c, kParticleMatrix, kParticleLockWrite);
             // A matrix for each particle carries position and size itself, so the constant size
             // has no part in the result. The quad expects half of each axis with right negated,
             // (-1, 0, 0) and (0, 0, 3). The offset instead uses the full axes with their own
             // sign: 0.5 × (2, 0, 0) + 0.25 × (0, 0, 6) = (1, 0, 1.5).
             Matrix m{};
             m.right = Vector3{2, 0, 0};
             m.up = Vector3{0, 0, 6};
             m.pos = Vector3{1, 2, 3};
             std::memcpy(c.data, &m, sizeof m);
         },
         p,
         {-1, 0, 0},
         {0, 0, 3},
         {1, 0, 1.5f}},
    };
}

TEST_F(ParticleBatchTest, EveryPositionInstancerAndItsOffsetVariantPlaceTheCorners)
{
    for (const PositionCase& test : PositionCases()) {
        for (const bool offset : {false, true}) {
            Atomic* atomic = ParticleBatchCreate(4, test.flags | (offset ? kParticleOffset : 0), 0);
            ASSERT_NE(atomic, nullptr) << test.name;
            ParticleBatch* batch = ParticleBatchOf(atomic);
            batch->table.constants.size = Vector2{2.0f, 8.0f};
            // The offset is set in both runs, so the run without kParticleOffset also shows that
            // the constant is ignored unless the flag asks for it.
            batch->table.constants.offset = Vector2{0.5f, 0.25f};
            test.fill(atomic);
            // One unlock ends all the locks taken by fill, however many channels it wrote.
            ParticleBatchUnlock(atomic);
            batch->count = 1;
            const std::vector<d3d9::DrawRecord> draws = Render(atomic);
            ASSERT_EQ(draws.size(), 1u) << test.name;
            ASSERT_EQ(draws[0].stride, 12u) << test.name << ": positions alone";
            const Vector3 centre = offset ? Vector3{test.centre.x + test.shift.x, test.centre.y + test.shift.y,
                                                    test.centre.z + test.shift.z}
                                          : test.centre;
            ExpectQuad(Corners(draws[0], false, false), centre, test.halfRight, test.halfUp,
                       offset ? "offset" : test.name);
            ParticleBatchDestroy(atomic);
        }
    }
}

// One way of supplying colours and texture coordinates, with the values expected at the four
// corners in drawing order. As in PositionCase, fill leaves its channels locked.
struct SurfaceCase {
    const char* name;
    std::uint32_t flags;
    std::function<void(Atomic*)> fill;
    std::uint32_t colours[4];  // ARGB
    Vector2 uvs[4];
};

std::vector<SurfaceCase> SurfaceCases()
{
    // Colours are stored as red, green, blue, alpha but drawn as ARGB words, so {255, 0, 0, 128}
    // becomes 0x80FF0000 and {1, 2, 3, 4} becomes 0x04010203.
    const ParticleColour red{255, 0, 0, 128};
    const float rectangle[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float pairs[8] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f};
    const auto write = [](Atomic* atomic, std::uint32_t channel, const void* value, std::size_t bytes) {
        ParticleChannel c{};
        ParticleBatchLock(atomic, &c, channel, kParticleLockWrite);
        std::memcpy(c.data, value, bytes);
    };
    const std::uint32_t redWord = 0x80FF0000u;
    // A rectangle holds left, top, right, bottom. Corners 0 and 1 lie on the minus up side and
    // take the larger v of 0.4, corners 2 and 3 take 0.2. Four separate pairs are instead handed
    // to the corners in order.
    const Vector2 fromRectangle[4] = {{0.1f, 0.4f}, {0.3f, 0.4f}, {0.3f, 0.2f}, {0.1f, 0.2f}};
    const Vector2 fromPairs[4] = {{0.5f, 0.6f}, {0.7f, 0.8f}, {0.9f, 1.0f}, {1.1f, 1.2f}};
    return {
        {"colour and rectangle",
         kParticleColour | kParticleTexCoords,
         [=](Atomic* a) { write(a, kParticleColour, &red, 4), write(a, kParticleTexCoords, rectangle, 16); },
         {redWord, redWord, redWord, redWord},
         {fromRectangle[0], fromRectangle[1], fromRectangle[2], fromRectangle[3]}},
        {"corner colours and four pairs",
         kParticleCornerColours | kParticleCornerTexCoords,
         [=](Atomic* a) {
             const ParticleColour corners[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
             write(a, kParticleCornerColours, corners, 16);
             write(a, kParticleCornerTexCoords, pairs, 32);
         },
         {0x04010203u, 0x08050607u, 0x0C090A0Bu, 0x100D0E0Fu},
         {fromPairs[0], fromPairs[1], fromPairs[2], fromPairs[3]}},
        {"constant corner colours and constant rectangle",
         kParticleConstantCornerColours | kParticleConstantTexCoords,
         [=](Atomic* a) {
             ParticleTableConstants& constants = ParticleBatchOf(a)->table.constants;
             // Only corner 2 is set. The other three are expected as 0xFF000000, which also pins
             // the initial constant colour to opaque black.
             constants.cornerColours[2] = red;
             std::memcpy(constants.texCoords, rectangle, sizeof rectangle);
         },
         {0xFF000000u, 0xFF000000u, redWord, 0xFF000000u},
         {fromRectangle[0], fromRectangle[1], fromRectangle[2], fromRectangle[3]}},
        {"colour and constant pairs",
         kParticleColour | kParticleConstantCornerTexCoords,
         [=](Atomic* a) {
             write(a, kParticleColour, &red, 4);
             // The same constant array serves both forms: the rectangle uses its first four
             // floats, the corner pairs all eight. The creation flags decide how it is read.
             std::memcpy(ParticleBatchOf(a)->table.constants.texCoords, pairs, sizeof pairs);
         },
         {redWord, redWord, redWord, redWord},
         {fromPairs[0], fromPairs[1], fromPairs[2], fromPairs[3]}},
    };
}

TEST_F(ParticleBatchTest, TextureCoordinateAndColourInstancersFillEveryCorner)
{
    Texture* texture = MakeNamedTexture("spark");
    for (const SurfaceCase& test : SurfaceCases()) {
        Atomic* atomic = ParticleBatchCreate(4, test.flags, 0);
        ASSERT_NE(atomic, nullptr) << test.name;
        MaterialSetTexture(MaterialListGetMaterial(&atomic->geometry->materials, 0), texture);
        test.fill(atomic);
        ParticleBatchUnlock(atomic);
        ParticleBatchOf(atomic)->count = 1;
        const std::vector<d3d9::DrawRecord> draws = Render(atomic);
        ASSERT_EQ(draws.size(), 1u) << test.name;
        // Position, colour and texture coordinates: 12 + 4 + 8 bytes.
        ASSERT_EQ(draws[0].stride, 24u) << test.name;
        const std::vector<Corner> corners = Corners(draws[0], true, true);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(corners[c].colour, test.colours[c]) << test.name << " corner " << c;
            EXPECT_FLOAT_EQ(corners[c].uv.x, test.uvs[c].x) << test.name << " corner " << c;
            EXPECT_FLOAT_EQ(corners[c].uv.y, test.uvs[c].y) << test.name << " corner " << c;
        }
        ParticleBatchDestroy(atomic);
    }
    // The one reference left is the test's own, so every batch in the loop must have released the
    // reference its material took.
    EXPECT_EQ(texture->refCount, 1) << "a destroyed batch lets go of its texture";
    TextureDestroy(texture);
}

TEST_F(ParticleBatchTest, TwentyThousandParticlesDrawInTwoRunsOfSixteenBitIndices)
{
    Atomic* atomic = ParticleBatchCreate(20000, kParticlePosition, 0);
    ASSERT_NE(atomic, nullptr);
    ParticleBatchOf(atomic)->count = 20000;
    const std::vector<d3d9::DrawRecord> draws = Render(atomic);
    ASSERT_EQ(draws.size(), 2u);
    // Sixteen-bit indices force a split. The first run holds 16383 quads, which is 65532 vertices
    // and 32766 triangles. The other 3617 quads give 14468 vertices and 7234 triangles.
    EXPECT_EQ(draws[0].vertexCount, 65532u);
    EXPECT_EQ(draws[0].primitiveCount, 32766u);
    EXPECT_EQ(draws[1].vertexCount, 14468u);
    EXPECT_EQ(draws[1].primitiveCount, 7234u);
    // The second run moves the base vertex past the first run's vertices, so its indices can start
    // again from 0 and both runs can use the same quad pattern.
    EXPECT_EQ(draws[1].baseVertexIndex, draws[0].baseVertexIndex + 65532);
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
    std::vector<std::uint16_t> indices(6);
    std::memcpy(indices.data(), draws[1].indices.data(), 12);
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    ParticleBatchDestroy(atomic);
}

TEST_F(ParticleBatchTest, ACountOfZeroDrawsNothingAndLeavesTheDirtyBits)
{
    Atomic* atomic = ParticleBatchCreate(8, kParticleColour, 0);
    ASSERT_NE(atomic, nullptr);
    EXPECT_TRUE(Render(atomic).empty());
    // A new batch has a count of 0 and all dirty bits set. Skipping the draw must not clear them,
    // or the later render with three particles would take unbuilt vertices for current ones.
    EXPECT_EQ(ParticleBatchOf(atomic)->dirtyBits, 0xFFFFFFFFu);
    ParticleBatchOf(atomic)->count = 3;
    EXPECT_EQ(Render(atomic).size(), 1u);
    EXPECT_EQ(ParticleBatchOf(atomic)->dirtyBits, 0u);
    ParticleBatchDestroy(atomic);
}

TEST_F(ParticleBatchTest, WithoutAnIndexBufferLargeEnoughCreationFailsAndKeepsTheOldOne)
{
    Atomic* small = ParticleBatchCreate(10, kParticlePosition, 0);
    ASSERT_NE(small, nullptr);
    IDirect3DIndexBuffer9* shared = d3d9ParticleDevice.quadIndices;
    // Counted after the small batch exists, so any difference comes from the failed creations
    // alone.
    const LiveObjects before = CountLiveObjects();
    // The two failures strike at different stages: the first before a new buffer exists, the
    // second once it has been created and must be released again. A batch of 100 needs more than
    // the shared capacity of 10, so both attempts have to grow the buffer.
    for (const char* failing : {"CreateIndexBuffer", "IDirect3DIndexBuffer9::Lock"}) {
        Null().FailNextCalls(failing, D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(ParticleBatchCreate(100, kParticlePosition, 0), nullptr) << failing;
        EXPECT_EQ(CountLiveObjects(), before) << failing;
        EXPECT_EQ(d3d9ParticleDevice.quadIndices, shared) << failing;
        EXPECT_EQ(d3d9ParticleDevice.quadCapacity, 10u) << failing;
    }
    ParticleBatchOf(small)->count = 10;
    const std::vector<d3d9::DrawRecord> draws = Render(small);
    ASSERT_EQ(draws.size(), 1u);
    // Ten quads take 60 indices of two bytes each, read from the old shared buffer that the failed
    // attempts left in place.
    EXPECT_EQ(draws[0].indices.size(), 60u * 2);
    ParticleBatchDestroy(small);
}

TEST_F(ParticleBatchTest, PointSpritesDrawOnePointAParticleWithScaledSizes)
{
    Atomic* atomic = ParticleBatchCreate(3, kParticleColour, kParticleHintPointSprites);
    ASSERT_NE(atomic, nullptr);
    ParticleBatch* batch = ParticleBatchOf(atomic);
    EXPECT_TRUE(batch->pointSprites);
    EXPECT_EQ(atomic->geometry->format & kGeometryTextured, 0u);
    batch->table.constants.size = Vector2{5.0f, 5.0f};
    batch->count = 3;
    const std::vector<d3d9::DrawRecord> draws = Render(atomic);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, D3DPT_POINTLIST);
    EXPECT_EQ(draws[0].primitiveCount, 3u);
    // A point needs one vertex for each particle, here position and colour: 12 + 4 bytes.
    EXPECT_EQ(draws[0].stride, 16u);
    float size = 0;
    const DWORD bits = Null().RenderState(D3DRS_POINTSIZE);
    // Direct3D 9 passes the float point size as the raw bits of a DWORD, so the bits are copied
    // back instead of converting the number.
    std::memcpy(&size, &bits, 4);
    EXPECT_EQ(size, 5.0f);
    EXPECT_EQ(Null().RenderState(D3DRS_POINTSPRITEENABLE), 1u) << "on for the draw";
    // The variable starts at 1 so that a getter that writes nothing cannot pass. The device still
    // reports 1 above while the engine's own state reads 0, so the two checks look at different
    // copies of the state.
    DWORD after = 1;
    D3D9GetRenderState(D3DRS_POINTSPRITEENABLE, &after);
    EXPECT_EQ(after, 0u) << "turned off after the draw";
    ParticleBatchDestroy(atomic);

    Atomic* rotated = ParticleBatchCreate(3, kParticleRotation, kParticleHintPointSprites);
    EXPECT_FALSE(ParticleBatchOf(rotated)->pointSprites) << "a sprite cannot turn";
    ParticleBatchDestroy(rotated);
}

class ParticleBatchSmallPointsTest : public ParticleBatchTest {
protected:
    static d3d9::NullDisplay SmallPoints()
    {
        d3d9::NullDisplay display = d3d9::DefaultNullDisplay();
        display.adapters[0].caps.MaxPointSize = 1.0f;
        return display;
    }
    // As a member it is built with the fixture, before SetUp runs, and is destroyed after
    // TearDown, so the reduced point size covers the whole test.
    d3d9::ScopedNullDisplay m_display{SmallPoints()};
};

TEST_F(ParticleBatchSmallPointsTest, APointSpriteRequestOnADeviceOfOnePixelPointsGivesQuads)
{
    Atomic* atomic = ParticleBatchCreate(3, kParticlePosition, kParticleHintPointSprites);
    ASSERT_NE(atomic, nullptr);
    // The hint is only a request: creation still succeeds, and the batch falls back to indexed
    // quads drawn as a triangle list.
    EXPECT_FALSE(ParticleBatchOf(atomic)->pointSprites);
    ParticleBatchOf(atomic)->count = 1;
    const std::vector<d3d9::DrawRecord> draws = Render(atomic);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
    ParticleBatchDestroy(atomic);
}

}  // namespace

}  // namespace ox::test
