/*
 * Checks how the SKARNHOLM_VIDEO setting decides what Direct3DCreate9 returns, and when it returns
 * nothing. The parameterised test sets the variable, creates the object and compares three views
 * of the result: the parsed request, the text on stderr and the adapter's description. A machine
 * may be unable to run gl, so the expectations hang on the fallback warning, not on a fixed back
 * end. The last test covers the refusals and asks for null, so it needs no OpenGL.
 */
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
    // False when the setting must also produce the "names no video back end" warning; an unset
    // variable counts as true because it selects gl without that warning.
    bool namesABackEnd;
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

    // Choosing gl installs the machine's adapter as the display; the scope puts the default back.
    ScopedNullDisplay m_display{DefaultNullDisplay()};
};

// Whether gl can run depends on the machine (a display, or an off-screen OpenGL driver): either it
// runs, or it falls back to null and says so.
TEST_P(VideoBackEndTest, SettingChoosesTheBackEndAndGlFallsBackToNullOnlyWithAWarning)
{
    EXPECT_EQ(RequestedVideoBackEnd(), GetParam().requested);

    ::testing::internal::CaptureStderr();
    const Ref<IDirect3D9> direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    const std::string output = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(direct3d);
    const bool null = NullDirect3D::From(direct3d.Get()) != nullptr;
    const bool fellBack = output.find("using the null back end") != std::string::npos;
    // With "vulkan" on a machine without OpenGL, the request is Gl and fellBack is true, so a null
    // object is expected.
    EXPECT_EQ(null, GetParam().requested == VideoBackEnd::Null || fellBack) << output;
    EXPECT_EQ(output.find("names no video back end") == std::string::npos, GetParam().namesABackEnd) << output;
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(direct3d->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(identifier.Description).rfind("OpenGL", 0) == 0, !null) << identifier.Description;
}

INSTANTIATE_TEST_SUITE_P(Settings, VideoBackEndTest,
                         ::testing::Values(SettingCase{"null", VideoBackEnd::Null, true},
                                           SettingCase{"gl", VideoBackEnd::Gl, true},
                                           SettingCase{nullptr, VideoBackEnd::Gl, true},
                                           SettingCase{"vulkan", VideoBackEnd::Gl, false}));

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
