#include "platform/d3d9/gl/gl_display.h"

#include <gtest/gtest.h>

namespace d3d9 {
namespace {

// The gl back end reports only what its shader translation runs: a caller choosing its shader
// profile or its fog by these figures gets shaders that draw.
TEST(GlAdapterTest, ReportsTheShaderVersionsAndFogItRuns)
{
    GlReport report;
    report.maxTextureSize = 4096;
    const D3DCAPS9 caps = GlAdapter(report).caps;
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
    EXPECT_EQ(caps.VS20Caps.DynamicFlowControlDepth, 0);
    EXPECT_EQ(caps.VS20Caps.StaticFlowControlDepth, 0);
    EXPECT_EQ(caps.MaxVertexShaderConst, 256u);
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 4));
    EXPECT_EQ(caps.PixelShader1xMaxValue, 8.0f);
    EXPECT_EQ(caps.RasterCaps & D3DPRASTERCAPS_WFOG, D3DPRASTERCAPS_WFOG);
    EXPECT_EQ(caps.TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD, 0u);
}

// Sprites larger than OpenGL draws would be cut to its largest point.
TEST(GlAdapterTest, PointSizeStaysWithinWhatOpenGlDraws)
{
    GlReport report;
    report.maxPointSize = 20.0f;
    EXPECT_EQ(GlAdapter(report).caps.MaxPointSize, 20.0f);
    report.maxPointSize = 255.0f;
    EXPECT_EQ(GlAdapter(report).caps.MaxPointSize, 64.0f);
    EXPECT_EQ(GlAdapter(report).caps.FVFCaps & D3DFVFCAPS_PSIZE, 0u);
}

}  // namespace
}  // namespace d3d9
