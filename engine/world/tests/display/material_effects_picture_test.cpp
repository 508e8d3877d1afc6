#include <gtest/gtest.h>

#include "engine/core/matrix.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/world/tests/display/effects_picture_fixture.h"

namespace ox::testing {
namespace {

constexpr ColorRGBA kGrey{128, 128, 128, 255};

// Unlit squares with white prelit colour: what the stages make of the textures shows as it is.
class MaterialEffectsPicture : public EffectsPictureTest {
protected:
    MaterialEffectsPicture() : EffectsPictureTest("MaterialEffectsPictureTest") {}

    void MakePrelitSquare()
    {
        MakeSquare(kGeometryPrelit, MaterialEffectsGetPipeline(1));
        D3D9SetRenderState(D3DRS_LIGHTING, 0);
    }

    // A texture whose left half is one colour and right half another.
    Texture* HalvesTexture(const char* name, ColorRGBA left, ColorRGBA right)
    {
        Texture* texture = SolidTexture(name, left);
        Image* image = ImageCreate(4, 4, 32);
        ImageAllocatePixels(image);
        for (std::int32_t y = 0; y < 4; ++y) {
            auto* row = reinterpret_cast<ColorRGBA*>(ImageRow(image, y));
            for (std::int32_t x = 0; x < 4; ++x) {
                row[x] = x < 2 ? left : right;
            }
        }
        RasterDestroy(texture->raster);
        texture->raster = TextureRasterFromImage(image, kRasterTypeTexture);
        texture->filterMode = kFilterNearestPoint;
        return texture;
    }

    static constexpr std::uint8_t kFilterNearestPoint = 1;
};

// u' = 0 x u + 0.25: every pixel samples the left half, red, where the screen's left (the square's
// +x, u above 0.5) showed the right half, green.
TEST_F(MaterialEffectsPicture, TextureTransformMovesTheCoordinatesByTheMatrixsAffinePart)
{
    MaterialSetTexture(m_material, HalvesTexture("halves", ColorRGBA{255, 0, 0, 255}, ColorRGBA{0, 255, 0, 255}));
    MakePrelitSquare();
    BeginFrame();
    AtomicRenderDefault(m_atomic);
    std::vector<D3DCOLOR> frame = EndFrame();
    EXPECT_TRUE(Near(Pixel(frame, kSide / 2 - 10, kSide / 2), 0x00FF00)) << std::hex << Pixel(frame, 54, 64);
    EXPECT_TRUE(Near(Pixel(frame, kSide / 2 + 10, kSide / 2), 0xFF0000)) << std::hex << Pixel(frame, 74, 64);
    Matrix transform{};
    transform.up.y = 1.0f;
    transform.at.z = 1.0f;
    transform.pos = Vector3{0.25f, 0.0f, 0.0f};
    MaterialEffectsSetType(m_material, kMaterialEffectTransform);
    MaterialEffectsSetUVTransformMatrices(m_material, &transform, nullptr);
    BeginFrame();
    AtomicRenderDefault(m_atomic);
    frame = EndFrame();
    EXPECT_TRUE(Near(Pixel(frame, kSide / 2 - 10, kSide / 2), 0xFF0000)) << std::hex << Pixel(frame, 54, 64);
}

// A sphere map of one colour over a grey base: base + environment x coefficient, drawn with the
// stages (an opaque environment has no alpha) and with the pixel shader (an environment with alpha
// over an opaque mesh), whose alpha of 254 / 255 changes nothing visible.
TEST_F(MaterialEffectsPicture, SphereEnvironmentOverABaseAddsItsColourByTheCoefficient)
{
    MaterialSetTexture(m_material, SolidTexture("grey", kGrey));
    MaterialEffectsSetType(m_material, kMaterialEffectEnvironment);
    MakePrelitSquare();
    struct Case {
        const char* name;
        std::uint8_t alpha;
    };
    for (const Case& c : {Case{"stages", 255}, Case{"pixel shader", 254}}) {
        Texture* sky = SolidTexture(c.name, ColorRGBA{51, 102, 153, c.alpha});
        MaterialEffectsSetEnvironment(m_material, sky, nullptr, false, 0.5f);
        const D3DCOLOR centre = DrawCentre();
        const float base = 128.0f / 255.0f;
        EXPECT_TRUE(Near(centre, Rgb(base + 0.1f, base + 0.2f, base + 0.3f))) << c.name << " " << std::hex << centre;
    }
}

}  // namespace
}  // namespace ox::testing
