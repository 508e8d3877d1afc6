#include "platform/d3d9/null/null_device_state.h"
#include "platform/d3d9/tests/display/gl_lit_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace d3d9 {
namespace {

constexpr UINT kCentrePixel = kSide / 2;

// Lit draws whose colour is the texture's: ambient light and material ambient white, no diffuse.
class GlLitTexturePictureTest : public GlLitPictureTest {
protected:
    void SetUp() override
    {
        GlLitPictureTest::SetUp();
        m_device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
        SetMaterial(D3DCOLORVALUE{}, D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f});
    }

    // A texture of 256 x 256 texels whose texel (u, v) is red u, green v: a sampled colour tells
    // the coordinates.
    void UseCoordinateTexture()
    {
        std::vector<BYTE> texels;
        for (int v = 0; v < 256; ++v) {
            for (int u = 0; u < 256; ++u) {
                texels.insert(texels.end(), {0, static_cast<BYTE>(v), static_cast<BYTE>(u), 255});
            }
        }
        m_texture = MakeTexture(256, D3DFMT_A8R8G8B8, texels, 256 * 4);
        UseTextureOnly(m_texture.Get());
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }

    Ref<IDirect3DTexture9> m_texture;
};

// The colour of the coordinate texture at coordinates (u, v).
D3DCOLOR CoordinateTexel(float u, float v)
{
    return static_cast<D3DCOLOR>(u * 256.0f) << 16 | static_cast<D3DCOLOR>(v * 256.0f) << 8;
}

D3DMATRIX Rows(std::array<std::array<float, 4>, 4> rows)
{
    D3DMATRIX m{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m.m[r][c] = rows[r][c];
        }
    }
    return m;
}

struct GenerationRow {
    const char* name;
    DWORD generation;
    D3DVECTOR normal;
    // Texture transform: none, or two coordinates out through the matrix.
    bool transformed;
    D3DMATRIX matrix;
    UINT x, y;
    float u, v;
};

void PrintTo(const GenerationRow& row, std::ostream* out)
{
    *out << row.name;
}

// Camera-space position (x, y) to (x / 64 + 1/2, -y / 64 + 1/2): pixel (x, y) samples (x / 64, y / 64).
const D3DMATRIX kPositionToPixel =
    Rows({{{1.0f / 64, 0, 0, 0}, {0, -1.0f / 64, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 0, 1}}});
// A unit vector (x, y) to (x / 2 + 1/2, y / 2 + 1/2).
const D3DMATRIX kUnitToTexture = Rows({{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 0, 1}}});
const D3DVECTOR kTilted{0.6f, 0.0f, -0.8f};

// At the centre the eye looks down +z; off the tilted normal the reflection is (0.96, 0, -0.28),
// which the sphere map takes to (0.96 / 2.4 + 1/2, 1/2).
const GenerationRow kGenerationRows[] = {
    {"camera_space_position", D3DTSS_TCI_CAMERASPACEPOSITION, kTowardsCamera, true, kPositionToPixel, 10, 20,
     10.0f / 64, 20.0f / 64},
    {"camera_space_position_elsewhere", D3DTSS_TCI_CAMERASPACEPOSITION, kTowardsCamera, true, kPositionToPixel, 50, 40,
     50.0f / 64, 40.0f / 64},
    {"camera_space_normal", D3DTSS_TCI_CAMERASPACENORMAL, kTilted, true, kUnitToTexture, 20, 20, 0.8f, 0.5f},
    {"camera_space_reflection_vector", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, kTilted, true, kUnitToTexture,
     kCentrePixel, kCentrePixel, 0.98f, 0.5f},
    {"sphere_map", D3DTSS_TCI_SPHEREMAP, kTilted, false, {}, kCentrePixel, kCentrePixel, 0.9f, 0.5f},
};

class CoordinateGeneration : public GlLitTexturePictureTest, public ::testing::WithParamInterface<GenerationRow> {};

TEST_P(CoordinateGeneration, LitDrawsSampleAtTheGeneratedCoordinatesThroughTheTextureMatrix)
{
    const GenerationRow& row = GetParam();
    UseCoordinateTexture();
    m_device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, row.generation);
    if (row.transformed) {
        m_device->SetTransform(D3DTS_TEXTURE0, &row.matrix);
        m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    }
    const std::vector<D3DCOLOR> picture = PlanePicture(10.0f, row.normal);
    EXPECT_TRUE(ColourNear(Pixel(picture, row.x, row.y), CoordinateTexel(row.u, row.v)));
}

INSTANTIATE_TEST_SUITE_P(Table, CoordinateGeneration, ::testing::ValuesIn(kGenerationRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlLitTexturePictureTest, LitDrawsAreFoggedByTheirEyeDepthInVertexAndTableModes)
{
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(10.0f));
    m_device->SetRenderState(D3DRS_FOGEND, FloatBits(30.0f));
    for (const auto& [table, vertex] : {std::pair{D3DFOG_NONE, D3DFOG_LINEAR}, {D3DFOG_LINEAR, D3DFOG_NONE}}) {
        m_device->SetRenderState(D3DRS_FOGTABLEMODE, table);
        m_device->SetRenderState(D3DRS_FOGVERTEXMODE, vertex);
        // Halfway between the fog's start and end: half the lit white, half the fog's blue.
        const std::vector<D3DCOLOR> picture = PlanePicture(20.0f, kTowardsCamera);
        EXPECT_TRUE(ColourNear(Pixel(picture, kCentrePixel, kCentrePixel), Rgb(0.5f, 0.5f, 1.0f))) << table;
    }
}

// The plane keeps x <= 0 in the world; the camera stands 8 to the right, so world x = 0 is pixel 24.
// Pre-transformed vertices are not clipped by the planes.
TEST_F(GlLitTexturePictureTest, ClipPlanesInTheWorldCutLitDrawsButNotPretransformedOnes)
{
    D3DMATRIX view = IdentityMatrix();
    view.m[3][0] = -8.0f;
    m_device->SetTransform(D3DTS_VIEW, &view);
    const float plane[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_EQ(m_device->SetClipPlane(0, plane), D3D_OK);
    m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawPlane(10.0f, kTowardsCamera, 0xFFFFFFFF);
    DrawScreenQuad(PixelQuad(40, 40, 64, 64, 0xFF00FF00));
    const std::vector<D3DCOLOR> picture = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(picture, 23, 10), 0xFFFFFF));
    EXPECT_TRUE(ColourNear(Pixel(picture, 25, 10), 0x000000));
    EXPECT_TRUE(ColourNear(Pixel(picture, 50, 50), 0x00FF00));
}

// Points of the size state, or scaled by the viewport height over the distance:
// 64 x 0.5 / sqrt(8 x 8) = 4 pixels.
TEST_F(GlPictureTest, PointSizeIsTheStatesOrScaledByDistanceWhenScalingIsOn)
{
    LookDownZ();
    UseDiffuseOnly();
    m_device->SetFVF(kWorldFvf);
    const WorldVertex point{0.0f, 0.0f, 8.0f, 0xFFFFFFFF};
    for (const auto& [scaled, size, expectedWidth] : {std::tuple{false, 6.0f, 6}, {true, 0.5f, 4}}) {
        m_device->SetRenderState(D3DRS_POINTSIZE, FloatBits(size));
        m_device->SetRenderState(D3DRS_POINTSCALEENABLE, scaled);
        m_device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
        m_device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
        m_device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.0f));
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
        const std::vector<D3DCOLOR> picture = ReadBackBuffer();
        int width = 0;
        for (UINT x = 0; x < kSide; ++x) {
            width += (Pixel(picture, x, kCentrePixel) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
        }
        EXPECT_EQ(width, expectedWidth) << (scaled ? "scaled" : "unscaled");
    }
}

}  // namespace
}  // namespace d3d9
