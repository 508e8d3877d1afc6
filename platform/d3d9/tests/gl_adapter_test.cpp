#include "platform/d3d9/gl/gl_display.h"

#include <gtest/gtest.h>

namespace d3d9 {
namespace {

// The gl back end draws with fixed-function states only, so a caller that chose a shader path by
// these versions would draw nothing it meant to.
TEST(GlAdapterTest, ReportsNoShaderSupportWhileDrawingFixedFunction)
{
    GlReport report;
    report.maxTextureSize = 4096;
    const NullAdapter adapter = GlAdapter(report);
    EXPECT_EQ(adapter.caps.VertexShaderVersion, 0u);
    EXPECT_EQ(adapter.caps.PixelShaderVersion, 0u);
    EXPECT_EQ(adapter.caps.MaxVertexShaderConst, 0u);
}

}  // namespace
}  // namespace d3d9
