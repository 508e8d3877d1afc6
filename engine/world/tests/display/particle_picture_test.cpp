#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/texture.h"
#include "engine/d3d9/tests/display/gl_camera_picture_fixture.h"
#include "engine/world/atomic.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/particle_standard.h"
#include "engine/world/world_plugin.h"

namespace ox::testing {
namespace {

constexpr std::uint32_t kMovingParticles = kParticleClassVelocity;
constexpr std::uint32_t kBatchedEmitter = kEmitterClassStandard | kEmitterClassBatchLink;
constexpr std::uint32_t kFilterNearest = 1;
constexpr std::uintptr_t kOff = 0;
// The sprite scale factors the batch sets: a sprite of width w at distance d spans
// viewport height × w × sqrt(1 ÷ (0.5 × d²)) pixels.
constexpr float kScaleC = 0.5f;
// The texture's lower rows are half as bright as its upper ones.
constexpr std::uint32_t kBright = 0xFFFFFFFF;
constexpr std::uint32_t kDim = 0xFF808080;

struct Rgb {
    int red;
    int green;
    int blue;
};

// What an additive quad of the colour, through a texel of the brightness, makes of the clear colour.
D3DCOLOR Added(Rgb colour, float brightness, Rgb other = {0, 0, 0})
{
    const Rgb clear{0x00, 0x20, 0x60};
    auto channel = [&](int base, int a, int b) {
        const int sum =
            base + static_cast<int>(std::lround(a * brightness)) + static_cast<int>(std::lround(b * brightness));
        return static_cast<D3DCOLOR>(sum > 255 ? 255 : sum);
    };
    return channel(clear.red, colour.red, other.red) << 16 | channel(clear.green, colour.green, other.green) << 8 |
           channel(clear.blue, colour.blue, other.blue);
}

class ParticlePicture : public GlCameraPictureTest {
protected:
    ParticlePicture() : GlCameraPictureTest("ParticlePictureTest") {}

    bool OpenEngine(HWND window) override
    {
        EngineSetDriver(D3D9GetEngineDriver());
        EngineOpenParams params{window};
        return EngineInit(nullptr, 0, 0x400000) == 1 && WorldPluginAttach() && ParticleBatchPluginAttach() == 1 &&
               ParticlePluginAttach() == 1 && EngineOpen(&params) == 1 && EngineStart() == 1;
    }

    void SetUp() override
    {
        GlCameraPictureTest::SetUp();
        SetState(kEngineStateZWriteEnable, kOff);
        Raster* raster = RasterCreate(4, 4, 0, kRasterTypeTexture | 0x0500);
        ASSERT_NE(raster, nullptr);
        std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockWrite);
        ASSERT_NE(pixels, nullptr);
        for (int row = 0; row < 4; ++row) {
            const std::uint32_t texels[4] = {row < 2 ? kBright : kDim, row < 2 ? kBright : kDim,
                                             row < 2 ? kBright : kDim, row < 2 ? kBright : kDim};
            std::memcpy(pixels + row * raster->stride, texels, sizeof texels);
        }
        RasterUnlock(raster);
        m_texture = TextureCreate(raster);
        ASSERT_NE(m_texture, nullptr);
        TextureSetFilterAddressing(m_texture, (TextureGetFilterAddressing(m_texture) & ~0xFFu) | kFilterNearest);
    }

    void TearDown() override
    {
        for (Atomic* atomic : m_atomics) {
            Frame* frame = AtomicGetFrame(atomic);
            AtomicSetFrame(atomic, nullptr);
            AtomicDestroy(atomic);
            FrameDestroy(frame);
        }
        if (m_texture) {
            TextureDestroy(m_texture);
        }
        GlCameraPictureTest::TearDown();
    }

    // An emitter at the point with one textured particle of the colour and width, emitted by its first
    // update and standing still; the render hints go to its batch.
    Atomic* MakeEmitter(Vector3 at, Rgb colour, float width, std::uint32_t hints)
    {
        ParticleEmitterClass* emitterClass = ParticleEmitterClassCreate(kBatchedEmitter);
        ParticleClass* particleClass = ParticleClassCreate(kMovingParticles);
        Atomic* atomic = ParticleAtomicCreate(emitterClass, 0);
        ParticleEmitter* emitter = ParticleAtomicGetEmitter(atomic);
        ParticleEmitterSetParticleClass(emitter, particleClass, 32);
        ParticleEmitterClassDestroy(emitterClass);
        ParticleClassDestroy(particleClass);
        Frame* frame = FrameCreate();
        FrameTranslate(frame, &at, kCombineReplace);
        AtomicSetFrame(atomic, frame);
        m_atomics.push_back(atomic);
        const ParticlePropertyTable* table = emitter->header.emitterClass->table;
        auto* standard = ParticlePropertyAt<StandardEmitter>(
            emitter, ParticlePropertyTableGetOffset(table, kEmitterPropertyStandard));
        standard->maxParticles = 4;
        standard->particlesPerEmit = 1;
        standard->life = 100.0f;
        standard->colour =
            ParticleColour{static_cast<std::uint8_t>(colour.red), static_cast<std::uint8_t>(colour.green),
                           static_cast<std::uint8_t>(colour.blue), 255};
        standard->size = Vector2{width, width};
        standard->texture = m_texture;
        ParticlePropertyAt<ParticleBatchLink>(emitter, ParticlePropertyTableGetOffset(table, kEmitterPropertyBatchLink))
            ->renderHints = hints;
        const ParticleUpdateData data{0.0f};
        EXPECT_EQ(ParticleAtomicUpdate(atomic, &data), atomic);
        return atomic;
    }

    std::vector<D3DCOLOR> Draw()
    {
        BeginFrame();
        for (Atomic* atomic : m_atomics) {
            EXPECT_EQ(ParticleAtomicRender(atomic), atomic);
        }
        return EndFrame();
    }

    void ExpectPixel(const std::vector<D3DCOLOR>& frame, float x, float y, D3DCOLOR expected, int tolerance = 3)
    {
        const int px = static_cast<int>(x);
        const int py = static_cast<int>(y);
        EXPECT_TRUE(Near(Pixel(frame, px, py), expected, tolerance))
            << "(" << px << ", " << py << "): " << std::hex << Pixel(frame, px, py) << " not " << expected;
    }

    // The run of pixels along the row that differ from the clear colour, around the column.
    int WidthAround(const std::vector<D3DCOLOR>& frame, int x, int y)
    {
        int left = x;
        int right = x;
        while (left > 0 && !Near(Pixel(frame, left - 1, y), kClearPixel)) {
            --left;
        }
        while (right < kSide - 1 && !Near(Pixel(frame, right + 1, y), kClearPixel)) {
            ++right;
        }
        return right - left + 1;
    }

    Texture* m_texture = nullptr;
    std::vector<Atomic*> m_atomics;
};

// Two quads of width 2 at distance 5 overlap in the middle of the screen: each keeps its place and
// colour, the texture's bright rows are on top, and the overlap adds both colours to the clear one.
TEST_F(ParticlePicture, QuadsLandWhereTheyAreUprightAndAddWhereTheyOverlap)
{
    const Rgb red{200, 0, 0};
    const Rgb green{0, 100, 0};
    MakeEmitter(Vector3{0.8f, 0.0f, 5.0f}, red, 2.0f, 0);
    MakeEmitter(Vector3{-0.8f, 0.0f, 5.0f}, green, 2.0f, 0);
    const std::vector<D3DCOLOR> frame = Draw();
    // Each quad reaches its half width 1 at distance 5 either side of its centre.
    const ScreenPoint left = ScreenOf(0.8f, 0.0f, 5.0f);
    const ScreenPoint right = ScreenOf(-0.8f, 0.0f, 5.0f);
    const float half = 1.0f / 5.0f * kSide / 2.0f;
    const float top = left.y - half / 2.0f;
    const float bottom = left.y + half / 2.0f;
    const float overlap = (left.x + half + right.x - half) / 2.0f;
    ExpectPixel(frame, left.x - half / 2.0f, top, Added(red, 1.0f));
    ExpectPixel(frame, left.x - half / 2.0f, bottom, Added(red, 0.5f));
    ExpectPixel(frame, right.x + half / 2.0f, top, Added(green, 1.0f));
    ExpectPixel(frame, right.x + half / 2.0f, bottom, Added(green, 0.5f));
    ExpectPixel(frame, overlap, top, Added(red, 1.0f, green));
    ExpectPixel(frame, overlap, bottom, Added(red, 0.5f, green));
    ExpectPixel(frame, left.x - half - 3.0f, left.y, kClearPixel);
    ExpectPixel(frame, right.x + half + 3.0f, left.y, kClearPixel);
    ExpectPixel(frame, overlap, left.y - half - 3.0f, kClearPixel);
    ExpectPixel(frame, overlap, left.y + half + 3.0f, kClearPixel);
}

// A batch that asks for point sprites draws each particle as one sprite whose side follows the
// distance, with the texture's bright rows on top.
TEST_F(ParticlePicture, PointSpritesAreUprightAndShrinkWithDistance)
{
    const Rgb red{200, 0, 0};
    const Vector3 near{1.0f, 0.0f, 5.0f};
    const Vector3 far{-3.0f, 0.0f, 10.0f};
    MakeEmitter(near, red, 1.0f, kParticleHintPointSprites);
    Atomic* farAtomic = MakeEmitter(far, red, 1.0f, kParticleHintPointSprites);
    const ParticleEmitter* emitter = ParticleAtomicGetEmitter(farAtomic);
    const ParticleBatchLink* link = ParticlePropertyAt<ParticleBatchLink>(
        emitter, ParticlePropertyTableGetOffset(emitter->header.emitterClass->table, kEmitterPropertyBatchLink));
    ASSERT_TRUE(ParticleBatchOf(link->batchAtomic)->pointSprites);
    const std::vector<D3DCOLOR> frame = Draw();
    for (const Vector3& at : {near, far}) {
        const float distance = std::sqrt(at.x * at.x + at.y * at.y + at.z * at.z);
        const float side = kSide * 1.0f * std::sqrt(1.0f / (kScaleC * distance * distance));
        const ScreenPoint centre = ScreenOf(at.x, at.y, at.z);
        EXPECT_NEAR(WidthAround(frame, static_cast<int>(centre.x), static_cast<int>(centre.y) - 2), side, 2.0f) << at.z;
        ExpectPixel(frame, centre.x, centre.y - side / 4.0f, Added(red, 1.0f));
        ExpectPixel(frame, centre.x, centre.y + side / 4.0f, Added(red, 0.5f));
        ExpectPixel(frame, centre.x, centre.y - side / 2.0f - 3.0f, kClearPixel);
    }
}

}  // namespace
}  // namespace ox::testing
