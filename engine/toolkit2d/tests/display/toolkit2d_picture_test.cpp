/*
 * Draws gradients, strokes, a scene shape and bitmap text through the Direct3D 9 driver and checks
 * single pixels of the finished picture. Every test draws between BeginFrame and EndFrame, then
 * probes the returned pixels at points given in 2D units, both where colour is expected and where
 * the clear colour must remain. The suite runs at two screen sizes with different aspect ratios,
 * so a mistake in scaling x or y shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/image_raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/tests/display/gl_camera_picture_fixture.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/world/world_plugin.h"

namespace ox::testing {
namespace {

struct FrameSize {
    int width;
    int height;
};

// A landscape view one unit high: the 2D point (u, v) lands on pixel (height x u, height x (1 - v)),
// and x runs to width / height.
class Toolkit2DPicture : public GlCameraPictureTest, public ::testing::WithParamInterface<FrameSize> {
protected:
    Toolkit2DPicture() : GlCameraPictureTest("Toolkit2DPicture", GetParam().width, GetParam().height) {}

    // Shapes built into geometry need the world plug-ins.
    bool OpenEngine(HWND window) override
    {
        // The driver is set before EngineInit, and the world plug-ins attach after it but before
        // EngineOpen. The chain stops at the first step that fails.
        EngineSetDriver(D3D9GetEngineDriver());
        EngineOpenParams params{window};
        return EngineInit(nullptr, 0, 0x400000) == 1 && WorldPluginAttach() && EngineOpen(&params) == 1 &&
               EngineStart() == 1;
    }

    void SetUp() override
    {
        // The base class goes first, since the view window and Toolkit2DOpen below need its
        // camera.
        GlCameraPictureTest::SetUp();
        const Vector2 window{Aspect(), 1.0f};
        CameraSetViewWindow(m_camera, &window);
        ASSERT_EQ(Toolkit2DOpen(m_camera), 1);
        m_brush = Brush2DCreate();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order, so the brush goes while the toolkit is still open and the
        // toolkit closes before the base class tears down.
        Brush2DDestroy(m_brush);
        Toolkit2DClose();
        GlCameraPictureTest::TearDown();
    }

    static float Aspect() { return static_cast<float>(GetParam().width) / static_cast<float>(GetParam().height); }
    static int Height() { return GetParam().height; }

    // Both axes scale by the height, so a 2D square stays square on screen, and v is turned over
    // because pixel rows count downwards. At 1024 x 768 the point (0.2, 0.2) is pixel (153, 614).
    D3DCOLOR At(const std::vector<D3DCOLOR>& frame, float u, float v) const
    {
        return Pixel(frame, static_cast<int>(static_cast<float>(Height()) * u),
                     static_cast<int>(static_cast<float>(Height()) * (1.0f - v)));
    }

    // The clear colour at the view's far right, beyond everything the tests draw.
    void ExpectClearAtTheRight(const std::vector<D3DCOLOR>& frame) const
    {
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(GetParam().width) * static_cast<std::size_t>(Height()));
        // At 1024 x 768 this is column 1008 of 1024, close to the edge but still inside the frame.
        EXPECT_EQ(At(frame, Aspect() - 0.02f, 0.5f), kClearPixel);
        EXPECT_EQ(At(frame, Aspect() - 0.02f, 0.02f), kClearPixel);
    }

    Brush2D* m_brush = nullptr;
};

constexpr Brush2DRGBA kRed{255, 0, 0, 255};
constexpr Brush2DRGBA kGreen{0, 255, 0, 255};
constexpr Brush2DRGBA kBlue{0, 0, 255, 255};
constexpr Brush2DRGBA kWhite{255, 255, 255, 255};

TEST_P(Toolkit2DPicture, GradientRoundedRectangleShowsItsCornerColours)
{
    // Corners go round from the bottom left: bottom right, top right, top left. Red is therefore
    // expected low on the left and white high on the left.
    Brush2DSetRGBA(m_brush, &kRed, &kGreen, &kBlue, &kWhite);
    Path2D* box = Path2DCreate();
    Path2DRoundRect(box, 0.25f, 0.25f, 0.5f, 0.5f, 0.05f);
    BeginFrame();
    Path2DFillConvex(box, m_brush);
    const std::vector<D3DCOLOR> frame = EndFrame();
    ExpectClearAtTheRight(frame);
    // The probes lie slightly inside the corners, where the neighbouring colours already mix in,
    // hence the wide tolerances.
    EXPECT_TRUE(Near(At(frame, 0.27f, 0.3f), 0xF00F00, 40)) << std::hex << At(frame, 0.27f, 0.3f);
    EXPECT_TRUE(Near(At(frame, 0.73f, 0.3f), 0x0FF000, 40)) << std::hex << At(frame, 0.73f, 0.3f);
    EXPECT_TRUE(Near(At(frame, 0.73f, 0.7f), 0x0F0FF0, 50)) << std::hex << At(frame, 0.73f, 0.7f);
    EXPECT_TRUE(Near(At(frame, 0.27f, 0.7f), 0xFFFFFF, 40)) << std::hex << At(frame, 0.27f, 0.7f);
    EXPECT_EQ(At(frame, 0.1f, 0.1f), kClearPixel);
    EXPECT_EQ(At(frame, 0.9f, 0.9f), kClearPixel);
    Path2DDestroy(box);
}

// The oval's box spans 0.2 to 0.8, so its outline crosses the middle row at u = 0.8, and a half
// width of 0.05 spreads the band to either side of that.
TEST_P(Toolkit2DPicture, StrokedOvalIsABandOfTwiceTheHalfWidth)
{
    Brush2DSetRGBA(m_brush, &kGreen, &kGreen, &kGreen, &kGreen);
    m_brush->halfWidth = 0.05f;
    Path2D* oval = Path2DCreate();
    Path2DOval(oval, 0.2f, 0.2f, 0.6f, 0.6f);
    BeginFrame();
    Path2DStroke(oval, m_brush);
    const std::vector<D3DCOLOR> frame = EndFrame();
    ExpectClearAtTheRight(frame);
    // Along the middle row the right-hand band runs from u = 0.75 to 0.85.
    const int row = Height() / 2;
    int covered = 0;
    // Starts at the centre, so that the left-hand band is not counted too.
    for (int x = Height() / 2; x < Height(); ++x) {
        covered += Near(Pixel(frame, x, row), 0x00FF00) ? 1 : 0;
    }
    // A width of 0.1 is 76.8 pixels at height 768 and 72 at height 720; one pixel of slack covers
    // the rounding at the edges.
    EXPECT_NEAR(covered, 0.1f * static_cast<float>(Height()), 1.0f);
    // The middle stays clear, which tells a stroke from a fill.
    EXPECT_EQ(At(frame, 0.5f, 0.5f), kClearPixel);
    Path2DDestroy(oval);
}

TEST_P(Toolkit2DPicture, SceneShapeShowsItsBrushColour)
{
    const Brush2DRGBA yellow{255, 255, 0, 255};
    Brush2DSetRGBA(m_brush, &yellow, &yellow, &yellow, &yellow);
    Object2D* scene = Scene2DCreate();
    Object2D* shape = Scene2DAddShape(scene);
    Path2D* square = Path2DCreate();
    Path2DRect(square, 0.0f, 0.0f, 0.2f, 0.2f);
    Shape2DAddRecord(shape, kShape2DFill, square, m_brush);
    // Moves the square from 0..0.2 to 0.1..0.3 on both axes, which puts the probe at (0.2, 0.2) in
    // its centre. The offset sits on the scene, so it has to reach the shape through its parent,
    // in both ways of drawing.
    Object2DTranslate(scene, 0.1f, 0.1f);
    BeginFrame();
    Object2DRender(scene);
    const std::vector<D3DCOLOR> frame = EndFrame();
    ExpectClearAtTheRight(frame);
    EXPECT_TRUE(Near(At(frame, 0.2f, 0.2f), 0xFFFF00));
    EXPECT_EQ(At(frame, 0.5f, 0.5f), kClearPixel);
    // Built into geometry, the shape draws the same through its atomic.
    ASSERT_EQ(Shape2DBuildGeometry(shape), shape);
    BeginFrame();
    Object2DRender(scene);
    const std::vector<D3DCOLOR> built = EndFrame();
    EXPECT_TRUE(Near(At(built, 0.2f, 0.2f), 0xFFFF00)) << std::hex << At(built, 0.2f, 0.2f);
    EXPECT_EQ(At(built, 0.5f, 0.5f), kClearPixel);
    ExpectClearAtTheRight(built);
    Object2DDestroy(scene);
}

// A font of one glyph 'A' on a texture that is opaque white: the glyph's quad shows the brush colour
// over exactly the cell the metrics give it, half as wide as high.
TEST_P(Toolkit2DPicture, FontTextCoversTheCellsOfItsMetrics)
{
    Image* image = ImageCreate(16, 16, 32);
    ASSERT_NE(ImageAllocatePixels(image), nullptr);
    // 16 x 16 pixels of four bytes each, all 255, make every texel opaque white, so the brush
    // colour comes through unchanged.
    for (std::int32_t i = 0; i < 16 * 16 * 4; ++i) {
        image->pixels[i] = 255;
    }
    Raster* raster = RasterCreate(16, 16, 0, kRasterTypeTexture);
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
    // The raster has its pixels by now, so the image is no longer needed.
    ImageDestroy(image);
    Texture* texture = TextureCreate(raster);
    Font2D* font = Font2DCreate();
    // The font is put together by hand instead of being read: kind and draw function both have to
    // say bitmap.
    font->kind = kFont2DBitmap;
    font->draw = &Font2DDrawBitmap;
    font->height = 16.0f;
    TextureSlotHold(&font->textures[0], texture);
    *Font2DAddGlyph(font) = Font2DGlyph{0.5f, texture, 0.0f, 0.0f, 1.0f, 1.0f, nullptr, 0};
    const std::uint32_t code = 'A';
    const std::int16_t glyph = 0;
    // Maps the character 'A' to glyph 0, the one just added.
    Font2DSetCodes(font, &code, &glyph, 1);
    const Brush2DRGBA red{255, 0, 0, 255};
    Brush2DSetRGBA(m_brush, &red, &red, &red, &red);
    BeginFrame();
    float position[2] = {0.25f, 0.25f};
    Font2DShow(font, "AA", 0.5f, position, m_brush);
    const std::vector<D3DCOLOR> frame = EndFrame();
    ExpectClearAtTheRight(frame);
    // Two cells of 0.25 x 0.5 from (0.25, 0.25): u from 0.25 to 0.75, v from 0.25 to 0.75.
    EXPECT_TRUE(Near(At(frame, 0.3f, 0.3f), 0xFF0000)) << std::hex << At(frame, 0.3f, 0.3f);
    EXPECT_TRUE(Near(At(frame, 0.7f, 0.7f), 0xFF0000)) << std::hex << At(frame, 0.7f, 0.7f);
    // The three clear probes lie to the right of, above and to the left of the text.
    EXPECT_EQ(At(frame, 0.8f, 0.5f), kClearPixel);
    EXPECT_EQ(At(frame, 0.5f, 0.8f), kClearPixel);
    EXPECT_EQ(At(frame, 0.2f, 0.5f), kClearPixel);
    // Font2DShow moves the position on by the text's width: 0.25 + 2 glyphs x 0.5 x height 0.5 =
    // 0.75.
    EXPECT_FLOAT_EQ(position[0], 0.75f);
    Font2DDestroy(font);
    TextureDestroy(texture);
}

INSTANTIATE_TEST_SUITE_P(Screens, Toolkit2DPicture, ::testing::Values(FrameSize{1024, 768}, FrameSize{1280, 720}),
                         [](const ::testing::TestParamInfo<FrameSize>& info) {
                             // Names each run by its size, such as 1024x768, so that a failure
                             // tells which screen it was.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace ox::testing
