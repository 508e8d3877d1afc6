/*
 * Checks preset views on their way from a camera to a text file and back to another camera. Each
 * test works on views.txt in its own folder: it writes the file, loads it and looks at the
 * resulting list, or saves a camera's view and reads the file again. The view list and the current
 * view are shared state, so a test that fills them also frees them. The other tests cover how odd
 * lines are parsed and what is reported when a file or memory cannot be had.
 */
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/memory.h"
#include "skel/shell_camera.h"
#include "skel/shell_preset_views.h"
#include "skel/tests/null_engine_fixture.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PresetViews = shell_testing::NullEngineTest;

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < ShellPresetViewCount(); ++i) {
        names.push_back(ShellPresetView(i)->name);
    }
    return names;
}

// Looking down by the tilt, turned from the z axis towards the x axis by the turn.
void PlaceCamera(ox::Camera* camera, float tilt, float turn, const ox::Vector3& position)
{
    ox::Frame* frame = ox::CameraGetFrame(camera);
    const ox::Vector3 xAxis{1.0f, 0.0f, 0.0f};
    const ox::Vector3 yAxis{0.0f, 1.0f, 0.0f};
    // The order matters: the tilt replaces the old placement, the turn then works on the tilted
    // frame about the world's y axis, and the position comes last. Translating before the turn
    // would swing the position around the origin.
    ox::FrameRotate(frame, &xAxis, -tilt, ox::kCombineReplace);
    ox::FrameRotate(frame, &yAxis, turn, ox::kCombinePostConcat);
    ox::FrameTranslate(frame, &position, ox::kCombinePostConcat);
}

void ExpectNear(const ox::Vector3& actual, const ox::Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(PresetViews, ASavedViewLoadsBackAndPutsAnotherCameraInTheSamePlace)
{
    ox::Camera* saved = ShellCreateCamera(64, 48, false);
    // The second camera is never placed by hand, so it can only match the first through the
    // applied view.
    ox::Camera* other = ShellCreateCamera(64, 48, false);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(other, nullptr);
    // One view is already in the file, so the first saved view gets index 1.
    WriteFile("views.txt", "0 0 0  0 0  1 100 Start\n");
    ASSERT_EQ(ShellLoadPresetViews(), 1);
    // The second place looks upwards and is turned by more than 90 degrees, so the angles must be
    // recovered with their signs and over the full circle.
    const struct {
        float tilt, turn;
    } places[] = {{30.0f, -60.0f}, {-15.0f, 135.0f}};
    for (const auto& place : places) {
        PlaceCamera(saved, place.tilt, place.turn, ox::Vector3{1.0f, 2.0f, 3.0f});
        ox::CameraSetNearClipPlane(saved, 0.5f);
        ox::CameraSetFarClipPlane(saved, 200.0f);
        ASSERT_EQ(ShellSavePresetViews(saved), 1);
        // A saved view goes to the end of the list and becomes the current one.
        const std::int32_t index = ShellPresetViewCount() - 1;
        EXPECT_EQ(ShellCurrentPresetView(), index);
        const SShellPresetView* view = ShellPresetView(index);
        ASSERT_NE(view, nullptr);
        EXPECT_NEAR(view->tilt, place.tilt, 1e-3f);
        EXPECT_NEAR(view->turn, place.turn, 1e-3f);
        EXPECT_FLOAT_EQ(view->nearClip, 0.5f);
        EXPECT_FLOAT_EQ(view->farClip, 200.0f);

        ASSERT_EQ(ShellApplyPresetView(other, index), 1);
        const ox::Matrix* expected = ox::FrameGetWorldMatrix(ox::CameraGetFrame(saved));
        const ox::Matrix* placed = ox::FrameGetWorldMatrix(ox::CameraGetFrame(other));
        ExpectNear(placed->at, expected->at, "at");
        ExpectNear(placed->up, expected->up, "up");
        ExpectNear(placed->pos, expected->pos, "position");
        EXPECT_FLOAT_EQ(other->nearPlane, 0.5f);
        EXPECT_FLOAT_EQ(other->farPlane, 200.0f);
    }
    // Saved views are named after their index, so the numbering starts at View1 behind Start.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Start", "View1", "View2"}));
    std::istringstream lines(ReadFile("views.txt"));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    // Only the two ends of the line are compared. The angles between them are worked out from the
    // camera's matrix, and their last decimals may differ by rounding.
    EXPECT_EQ(line.substr(0, 28), "1.000000 2.000000 3.000000  ");
    EXPECT_EQ(line.substr(line.size() - 27), "  0.500000 200.000000 View1");
    // With three views the last index is 2, so 3 is just past the end and is refused.
    EXPECT_EQ(ShellApplyPresetView(other, 3), 0);
    ShellFreePresetViews();
    EXPECT_EQ(ShellCurrentPresetView(), -1);
    ShellDestroyCamera(saved);
    ShellDestroyCamera(other);
}

TEST_F(PresetViews, LinesOfFewerThanSevenNumbersAreSkippedAndNamesAreBounded)
{
    const std::string longName(100, 'n');
    // The name is far too long and is followed by seven more numbers and a name. The rest of the
    // line must not be taken for a view of its own.
    const std::string longLine = "9 9 9 9 9 9 9 " + std::string(300, 'z') + " 1 2 3 4 5 6 7 Lost";
    WriteFile("views.txt", "1 2 3 4 5 6 7\n"
                           "1 2 3 4 5 6\n"
                           "not a view\n"
                           "\n"
                           "1\t2 3 4 5 6 7 8 Tabbed\n"
                           "1 2 3 4\x01 5 6 7 Ctrl\x02Name\r\n" +
                               longLine + "\n1 2 3 4 5 6 7 " + longName + "\n2 2 2 2 2 2 2   Spaced  out");
    ASSERT_EQ(ShellLoadPresetViews(), 1);
    // The line without a name is called after its index, View0, and skipped lines use up no index.
    // Names are cut to 63 characters and end at the first space, and the last line counts without
    // a line break.
    EXPECT_EQ(Names(), (std::vector<std::string>{"View0", "Tabbed", "CtrlName", std::string(63, 'z'),
                                                 std::string(63, 'n'), "Spaced"}));
    EXPECT_FLOAT_EQ(ShellPresetView(1)->x, 12.0f) << "the tab is dropped, not a separator";
    // The control character is dropped just like the tab, but a space follows it, so 4 and 5 stay
    // separate numbers.
    EXPECT_FLOAT_EQ(ShellPresetView(2)->tilt, 4.0f);
    EXPECT_FLOAT_EQ(ShellPresetView(5)->farClip, 2.0f);
    ShellFreePresetViews();
}

// Fails only requests of exactly one view's size, so other allocations made during loading still
// succeed.
void* RefuseViews(std::size_t size, ox::MemoryHint hint)
{
    return size == sizeof(SShellPresetView) ? nullptr : ox::MemoryAllocDefault(size, hint);
}

TEST_F(PresetViews, FilesThatCannotBeReadOrWrittenAreReported)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShellLoadPresetViews(), 0);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Cannot open preset view file"), std::string::npos) << report;

    // A folder of the same name makes opening the file for writing fail.
    std::filesystem::create_directory(m_folder + "views.txt");
    ox::Camera* camera = ShellCreateCamera(64, 48, false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShellSavePresetViews(camera), 0);
    report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Cannot write to preset view file"), std::string::npos) << report;
    std::filesystem::remove(m_folder + "views.txt");
    ShellDestroyCamera(camera);

    WriteFile("views.txt", "1 2 3 4 5 6 7 A\n");
    ox::MemoryFunctions* memory = ox::EngineGetMemoryFunctions();
    // The table belongs to the running engine, so a copy is kept and put back before the results
    // are checked.
    const ox::MemoryFunctions kept = *memory;
    memory->alloc = &RefuseViews;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShellLoadPresetViews(), 0);
    report = testing::internal::GetCapturedStderr();
    *memory = kept;
    EXPECT_NE(report.find("Out of memory - not all preset views loaded"), std::string::npos) << report;
    EXPECT_EQ(ShellPresetViewCount(), 0);
}

}  // namespace
