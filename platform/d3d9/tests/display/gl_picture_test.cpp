/*
 * Draws small scenes through the fixed-function pipeline and checks chosen pixels of the result
 * against colours worked out by hand. Each test sets its states on a fresh device from the
 * fixture, clears, draws, reads the picture back and compares within the tolerance. The pixels are
 * picked on both sides of an edge or a rule, so that a picture shifted, flipped or wrongly ordered
 * misses at least one of them. The last test checks return codes alone, not a picture.
 */
#include "platform/d3d9/tests/display/gl_picture_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace d3d9 {
namespace {

TEST_F(GlPictureTest, ClearFillsTheViewportWithTheColourWhateverTheWriteMask)
{
    // Direct3D's Clear ignores the write mask while OpenGL's obeys it, so a back end that passes
    // the mask straight on would leave both clears without effect.
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
    // Right and bottom are exclusive: the rectangle covers x 0 to 7 and y 0 to 3, so (7, 3) is its
    // last pixel, and (8, 3) and (7, 4) are the first ones outside.
    const D3DRECT corner{0, 0, 8, 4};
    ASSERT_EQ(m_device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 0, 0), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 7, 3), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 3), 0x336699));
    EXPECT_TRUE(ColourNear(Pixel(frame, 7, 4), 0x336699));
    EXPECT_TRUE(ColourNear(Pixel(frame, kSide - 1, kSide - 1), 0x336699));
}

TEST_F(GlPictureTest, TexturedScreenQuadCoversExactlyItsPixelsTexelForTexel)
{
    // A 4 x 4 texture whose texel (x, y) is red x * 64, green y * 64.
    std::vector<BYTE> texels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // A8R8G8B8 lies in memory as blue, green, red, alpha.
            texels.insert(texels.end(), {0, static_cast<BYTE>(y * 64), static_cast<BYTE>(x * 64), 255});
        }
    }
    // The pitch of 16 is four texels of four bytes.
    const Ref<IDirect3DTexture9> texture = MakeTexture(4, D3DFMT_A8R8G8B8, texels, 16);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    UseTextureOnly(texture.Get());
    // Eight pixels across four texels give each texel a block of two by two pixels. The first
    // pixel centre, 10, is half a pixel inside the edge at 9.5, so u is 0.0625 and falls in texel
    // 0.
    DrawScreenQuad(PixelQuad(10, 20, 18, 28, 0xFFFFFFFF));
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    for (UINT y = 20; y < 28; ++y) {
        for (UINT x = 10; x < 18; ++x) {
            // The integer division comes before the multiplication, to step once per texel: x = 14
            // gives 4 / 2 * 64 = 128, and so does x = 15.
            const D3DCOLOR texel = ((x - 10) / 2 * 64) << 16 | ((y - 20) / 2 * 64) << 8;
            EXPECT_TRUE(ColourNear(Pixel(frame, x, y), texel)) << x << ", " << y;
        }
    }
    // One pixel just beyond each side, left, right, above and below, must still have the blue of
    // the clear.
    for (const auto& [x, y] : {std::pair{9u, 20u}, {18u, 20u}, {10u, 19u}, {10u, 28u}}) {
        EXPECT_TRUE(ColourNear(Pixel(frame, x, y), 0x0000FF)) << x << ", " << y;
    }
}

// Two passed-through coordinates moved by the translation row of an affine texture matrix whose last
// column is zero, as the platform leaves it for unprojected coordinates: each pixel samples the texel
// half the texture to the right and a quarter below, wrapping round.
TEST_F(GlPictureTest, TextureMatrixMovesPassedThroughCoordinatesWithoutProjectingThem)
{
    // The members must follow the order the vertex format fixes: position, diffuse colour,
    // coordinates.
    struct TexturedVertex {
        float x, y, z;
        D3DCOLOR colour;
        float u, v;
    };
    // A 4 x 4 texture whose texel (x, y) is red x * 64, green y * 64.
    std::vector<BYTE> texels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            texels.insert(texels.end(), {0, static_cast<BYTE>(y * 64), static_cast<BYTE>(x * 64), 255});
        }
    }
    const Ref<IDirect3DTexture9> texture = MakeTexture(4, D3DFMT_A8R8G8B8, texels, 16);
    LookDownZ();
    UseTextureOnly(texture.Get());
    D3DMATRIX affine{};
    affine.m[0][0] = 1.0f;
    affine.m[1][1] = 1.0f;
    // With two coordinates passed through, the third row acts as the translation: u gains 0.5 and
    // v gains 0.25.
    affine.m[2][0] = 0.5f;
    affine.m[2][1] = 0.25f;
    affine.m[2][2] = 1.0f;
    m_device->SetTransform(D3DTS_TEXTURE0, &affine);
    // The projected flag is left out, so nothing is divided by the last column, which is zero
    // here.
    m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    // At depth 4 a half side of 4 fills the view: (u, v) runs from (0, 0) at the top left to (1, 1).
    const TexturedVertex quad[] = {{-4.0f, 4.0f, 4.0f, 0xFFFFFFFF, 0.0f, 0.0f},
                                   {4.0f, 4.0f, 4.0f, 0xFFFFFFFF, 1.0f, 0.0f},
                                   {-4.0f, -4.0f, 4.0f, 0xFFFFFFFF, 0.0f, 1.0f},
                                   {4.0f, -4.0f, 4.0f, 0xFFFFFFFF, 1.0f, 1.0f}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    // Texel (0, 0) at (8, 8) moves to texel (2, 1); texel (2, 1) at (40, 24) to (0, 2).
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 8), 0x804000));
    // For (40, 24), u is 40 / 64 + 0.5 = 1.125, which wraps to 0.125 and texel column 0, and v is
    // 24 / 64 + 0.25 = 0.625, texel row 2: no red, green 128.
    EXPECT_TRUE(ColourNear(Pixel(frame, 40, 24), 0x008000));
}

TEST_F(GlPictureTest, PerspectiveQuadsKeepDepthOrderWhicheverIsDrawnFirst)
{
    LookDownZ();
    UseDiffuseOnly();
    m_device->SetFVF(kWorldFvf);
    // Drawn second, the far quad must fail the depth test; drawn first, it must be overwritten.
    // Either round alone could pass with drawing order deciding instead of depth.
    for (bool nearFirst : {true, false}) {
        // Colour and depth are both cleared, so that the second round owes nothing to the first.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // The near quad (red) covers the middle; the far one (green) fills the view.
        const std::vector<WorldVertex> nearQuad = WorldQuad(1.0f, 4.0f, 0xFFFF0000);
        // At depth 8 the view reaches 8 units to each side, so a half side of 10 overfills it.
        const std::vector<WorldVertex> farQuad = WorldQuad(10.0f, 8.0f, 0xFF00FF00);
        for (const auto* quad : nearFirst ? std::vector{&nearQuad, &farQuad} : std::vector{&farQuad, &nearQuad}) {
            ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad->data(), sizeof(WorldVertex)), D3D_OK);
        }
        const std::vector<D3DCOLOR> frame = ReadBackBuffer();
        EXPECT_TRUE(ColourNear(Pixel(frame, 32, 32), 0xFF0000)) << nearFirst;
        EXPECT_TRUE(ColourNear(Pixel(frame, 2, 2), 0x00FF00)) << nearFirst;
        // The near quad spans a quarter of the view on each side of the centre (1 / 4 at unit focal length).
        EXPECT_TRUE(ColourNear(Pixel(frame, 32 - 6, 32), 0xFF0000)) << nearFirst;
        // A quarter of the 32 pixels from centre to edge is 8, so the near quad spans columns 24
        // to 40: 26 lies inside it and 22 outside.
        EXPECT_TRUE(ColourNear(Pixel(frame, 32 - 10, 32), 0x00FF00)) << nearFirst;
    }
}

TEST_F(GlPictureTest, UpwardAndRightwardInTheWorldAreUpAndRightOnScreen)
{
    LookDownZ();
    UseDiffuseOnly();
    m_device->SetFVF(kWorldFvf);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // A triangle in the upper right quadrant, wound clockwise as seen, which the default culling keeps.
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // On screen the corners fall at about (36, 8), (56, 28) and (36, 28), as x / 4 * 32 counts
    // from the centre. Pixel (40, 24) is inside, and (24, 40) is its mirror through the centre,
    // which would be lit if both axes were flipped. Flipping one axis alone would reverse the
    // winding, and culling would drop the triangle.
    const std::vector<WorldVertex> triangle = {
        {0.5f, 3.0f, 4.0f, 0xFFFFFFFF}, {3.0f, 0.5f, 4.0f, 0xFFFFFFFF}, {0.5f, 0.5f, 4.0f, 0xFFFFFFFF}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle.data(), sizeof(WorldVertex)), D3D_OK);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 40, 24), 0xFFFFFF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 24, 40), 0x000000));
}

TEST_F(GlPictureTest, TableFogTurnsDistantGeometryToTheFogColour)
{
    LookDownZ();
    UseDiffuseOnly();
    m_device->SetFVF(kWorldFvf);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    // Start and end are view depths, not values of the depth buffer.
    m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(10.0f));
    m_device->SetRenderState(D3DRS_FOGEND, FloatBits(30.0f));
    // Far (left half): beyond the fog end; middle distance (right half): half fogged.
    const std::vector<WorldVertex> far = {{-40.0f, 40.0f, 40.0f, 0xFFFF0000},
                                          {0.0f, 40.0f, 40.0f, 0xFFFF0000},
                                          {-40.0f, -40.0f, 40.0f, 0xFFFF0000},
                                          {0.0f, -40.0f, 40.0f, 0xFFFF0000}};
    // At depth 20 the share of the object's colour is (30 - 20) / (30 - 10) = 0.5, so red and blue
    // mix evenly to 0x800080. At depth 40 the share is below zero and held at 0, which leaves pure
    // fog.
    const std::vector<WorldVertex> middle = {{0.0f, 20.0f, 20.0f, 0xFFFF0000},
                                             {20.0f, 20.0f, 20.0f, 0xFFFF0000},
                                             {0.0f, -20.0f, 20.0f, 0xFFFF0000},
                                             {20.0f, -20.0f, 20.0f, 0xFFFF0000}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, far.data(), sizeof(WorldVertex)), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, middle.data(), sizeof(WorldVertex)), D3D_OK);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 16, 32), 0x0000FF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 48, 32), 0x800080));
}

TEST_F(GlPictureTest, AlphaTestDropsPixelsAndBlendingMixesTheRest)
{
    UseDiffuseOnly();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // The comparison is strict: 0x80 is greater than 0x60 and passes, 0x40 is not and is dropped.
    m_device->SetRenderState(D3DRS_ALPHAREF, 0x60);
    DrawScreenQuad(PixelQuad(0, 0, 32, 64, 0x80FF0000));
    DrawScreenQuad(PixelQuad(32, 0, 64, 64, 0x40FF0000));
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    // Source alpha is 128 / 255, so red gives 128 and the blue behind keeps 255 - 128 = 127, or
    // 0x7F.
    EXPECT_TRUE(ColourNear(Pixel(frame, 16, 32), 0x80007F));
    // Had the test let this half through, blending would have left some red here.
    EXPECT_TRUE(ColourNear(Pixel(frame, 48, 32), 0x0000FF));
}

TEST_F(GlPictureTest, DxtOneTextureDecodesWithItsRowsInOrder)
{
    // One block: colour 0 red, colour 1 blue (565); the top row uses colour 0, the other rows colour 1.
    const std::vector<BYTE> block = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0x55, 0x55};
    const Ref<IDirect3DTexture9> texture = MakeTexture(4, D3DFMT_DXT1, block, 8);
    UseTextureOnly(texture.Get());
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Sixteen pixels across four texels show each texel row four pixels high, so rows 1, 6 and 14
    // sample texel rows 0, 1 and 3.
    DrawScreenQuad(PixelQuad(0, 0, 16, 16, 0xFFFFFFFF));
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 1), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 6), 0x0000FF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 14), 0x0000FF));
}

TEST_F(GlPictureTest, RenderedTextureKeepsItsTopRowFirstInMemoryAndWhenSampled)
{
    IDirect3DTexture9* made = nullptr;
    ASSERT_EQ(
        m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &made, nullptr),
        D3D_OK);
    const Ref<IDirect3DTexture9> target = Ref<IDirect3DTexture9>::Adopt(made);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    const Ref<IDirect3DSurface9> surface = Ref<IDirect3DSurface9>::Adopt(level);
    IDirect3DSurface9* back = nullptr;
    // The back buffer is kept so that it can be made the target again below.
    ASSERT_EQ(m_device->GetRenderTarget(0, &back), D3D_OK);
    const Ref<IDirect3DSurface9> backBuffer = Ref<IDirect3DSurface9>::Adopt(back);

    ASSERT_EQ(m_device->SetRenderTarget(0, surface.Get()), D3D_OK);
    UseDiffuseOnly();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    // The top four of sixteen rows are red and the rest stay blue. The uneven split reveals a
    // flip, which OpenGL's bottom-up rows would cause if they were not allowed for.
    DrawScreenQuad(PixelQuad(0, 0, 16, 4, 0xFFFF0000));
    // This read sets the picture width to 16, which the Pixel calls below rely on; ReadBackBuffer
    // sets it back to the window's.
    const std::vector<D3DCOLOR> rendered = ReadBack(surface.Get());
    EXPECT_TRUE(ColourNear(Pixel(rendered, 5, 0), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(rendered, 5, 3), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(rendered, 5, 4), 0x0000FF));

    // The texture must stop being the render target before it is sampled, since reading from a
    // bound target is not defined.
    ASSERT_EQ(m_device->SetRenderTarget(0, backBuffer.Get()), D3D_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    UseTextureOnly(target.Get());
    // Each texel covers two pixels, so the four red rows become pixel rows 0 to 7 and blue starts
    // at row 8.
    DrawScreenQuad(PixelQuad(0, 0, 32, 32, 0xFFFFFFFF));
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 10, 2), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 10, 7), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 10, 9), 0x0000FF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 10, 30), 0x0000FF));
}

TEST_F(GlPictureTest, PresentShowsTheBackBufferAndKeepsTheDeviceWorking)
{
    // Present has to come outside a scene, so the fixture's scene is ended first. A new one is
    // begun at the end because TearDown ends the scene.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
}

}  // namespace
}  // namespace d3d9
