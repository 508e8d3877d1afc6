#include "platform/d3d9/video_back_end.h"

#include "platform/d3d9/null/null_direct3d.h"
#include "platform/d3d9/null/null_display.h"
#include "platform/d3d9/null/ref_counted.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace d3d9 {
namespace {

struct SettingCase {
    const char* value;  // null: unset
    VideoBackEnd requested;
    bool warns;
};

class VideoBackEndTest : public ::testing::TestWithParam<SettingCase> {
protected:
    void SetUp() override
    {
        if (GetParam().value) {
            ::setenv("SKARNHOLM_VIDEO", GetParam().value, 1);
        } else {
            ::unsetenv("SKARNHOLM_VIDEO");
        }
    }
};

TEST_P(VideoBackEndTest, SettingChoosesTheBackEndAndGlFallsBackToNullWithAWarning)
{
    EXPECT_EQ(RequestedVideoBackEnd(), GetParam().requested);

    ::testing::internal::CaptureStderr();
    const Ref<IDirect3D9> direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    const std::string output = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(direct3d);
    EXPECT_NE(NullDirect3D::From(direct3d.Get()), nullptr);
    EXPECT_EQ(output.find("Warning") != std::string::npos, GetParam().warns) << output;
}

INSTANTIATE_TEST_SUITE_P(Settings, VideoBackEndTest,
                         ::testing::Values(SettingCase{"null", VideoBackEnd::Null, false},
                                           SettingCase{"gl", VideoBackEnd::Gl, true},
                                           SettingCase{nullptr, VideoBackEnd::Gl, true},
                                           SettingCase{"vulkan", VideoBackEnd::Gl, true}));

TEST(Direct3DCreate9Test, RefusesAnotherSdkVersionAndAnUnavailableDisplay)
{
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION + 1), nullptr);

    NullDisplay display = DefaultNullDisplay();
    display.direct3dAvailable = false;
    const ScopedNullDisplay scoped(display);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
}

}  // namespace
}  // namespace d3d9
