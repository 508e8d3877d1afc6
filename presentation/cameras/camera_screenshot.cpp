#include "engine/core/error.h"
#include "engine/core/image.h"
#include "engine/toolkits/bmp_image_file.h"
#include "presentation/cameras/camera_entity.h"
#include "skel/shell_frame_services.h"
#include "skel/shell_report.h"

#include <string>

namespace gd {

namespace {

std::string ScreenshotName(int number)
{
    return "screenshots/Screen" + std::to_string(number) + ".bmp";
}

// A name is taken when a picture can be read under it.
bool IsTaken(const std::string& name)
{
    ox::Image* existing = ox::ImageReadBMP(name.c_str());
    if (!existing) {
        // The failed probe's error is ours, not the next caller's.
        ox::EngineError error{0, 0};
        ox::ErrorGet(&error);
        return false;
    }
    ox::ImageDestroy(existing);
    return true;
}

}  // namespace

bool CCameraEntity::SaveScreenshot()
{
    int number = 0;
    while (IsTaken(ScreenshotName(number))) {
        ++number;
    }
    const std::string name = ScreenshotName(number);
    ox::Image* picture = ShellGrabRasterImage(pCamera);
    const bool written = picture && ox::ImageWriteBMP(picture, name.c_str());
    if (picture) {
        ox::ImageDestroy(picture);
    }
    if (!written) {
        ShellReportWarning(("Cannot write the screenshot " + name).c_str());
    }
    return written;
}

}  // namespace gd
