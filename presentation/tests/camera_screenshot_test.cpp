/*
 * Checks how a view saves its camera's picture as numbered BMP files in a screenshots folder. The
 * fixture clears the camera to one known colour and makes a run folder the process's current one,
 * so the relative names used for saving and reading back resolve there. The tests then save
 * repeatedly, look at which numbers appear, and read a file back to compare size and colour.
 * Failure is covered by a missing folder and by a view with no camera.
 */
#include "engine/core/image.h"
#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "presentation/tests/camera_test_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace gd::testing {
namespace {

// Red, green and blue all differ, so a save that swapped channels would fail the pixel checks.
constexpr ox::ColorRGBA kPicture{20, 140, 220, 255};

// A view whose camera holds a cleared picture, in a run folder of its own served as the current
// folder.
class CameraScreenshot : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        ASSERT_TRUE(m_served.Open("screenshots", "screenshots", 8));
        m_previousFolder = std::filesystem::current_path();
        // Must follow Open, which provides the folder, and the line that remembers the old one for
        // TearDown.
        std::filesystem::current_path(m_served.Path());
        m_cameras.AddView(Vec3());
        m_view = m_cameras.GetCurrentView();
        ASSERT_NE(m_view->pCamera, nullptr);
        ASSERT_NE(ox::CameraBeginUpdate(m_view->pCamera), nullptr);
        ox::CameraClear(m_view->pCamera, &kPicture, 0x3);
        ox::CameraEndUpdate(m_view->pCamera);
    }

    void TearDown() override
    {
        // Leave the run folder before closing it: Windows does not delete a directory that is a
        // process's current one.
        std::filesystem::current_path(m_previousFolder);
        m_served.Close();
        CameraTest::TearDown();
    }

    // The name is appended as it stands, so the served path has to end in a separator.
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_served.Path() + name); }

    ox::testing::ServedTempFolder m_served;
    std::filesystem::path m_previousFolder;
    CCameraEntity* m_view = nullptr;
};

TEST_F(CameraScreenshot, EachPictureTakesTheFirstNumberWithoutAReadablePicture)
{
    std::filesystem::create_directories(m_served.Path() + "screenshots");
    EXPECT_TRUE(m_view->SaveScreenshot());
    EXPECT_TRUE(m_view->SaveScreenshot());
    ASSERT_TRUE(Exists("screenshots/Screen0.bmp"));
    ASSERT_TRUE(Exists("screenshots/Screen1.bmp"));
    EXPECT_FALSE(Exists("screenshots/Screen2.bmp"));

    // With readable pictures for 0 and 1 the next is 2; a file that is no picture is taken over.
    m_served.Write("screenshots/Screen3.bmp", std::string("not a picture"));
    EXPECT_TRUE(m_view->SaveScreenshot());
    ox::Image* written = ox::ImageReadBMP("screenshots/Screen2.bmp");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->width, kScreenWidth);
    EXPECT_EQ(written->height, kScreenHeight);
    // The first pixel of row 5 stands for the whole picture, which is one flat colour.
    const auto* pixel = reinterpret_cast<const ox::ColorRGBA*>(ox::ImageRow(written, 5));
    EXPECT_EQ(pixel->red, kPicture.red);
    EXPECT_EQ(pixel->green, kPicture.green);
    EXPECT_EQ(pixel->blue, kPicture.blue);
    ox::ImageDestroy(written);
    // 0, 1 and 2 now read back as pictures, so this save reaches 3 and replaces the text there.
    EXPECT_TRUE(m_view->SaveScreenshot());
    ox::Image* replaced = ox::ImageReadBMP("screenshots/Screen3.bmp");
    ASSERT_NE(replaced, nullptr);
    ox::ImageDestroy(replaced);
}

TEST_F(CameraScreenshot, AFolderThatCannotBeWrittenStopsAfterOneTryAndSaysSo)
{
    EXPECT_FALSE(m_view->SaveScreenshot()) << "there is no screenshots folder";
    EXPECT_FALSE(Exists("screenshots"));

    CCameraEntity noCamera;
    // With the folder present, the missing camera is what makes this save fail.
    std::filesystem::create_directories(m_served.Path() + "screenshots");
    EXPECT_FALSE(noCamera.SaveScreenshot()) << "a view without a camera has no picture";
    EXPECT_FALSE(Exists("screenshots/Screen0.bmp"));
}

}  // namespace
}  // namespace gd::testing
