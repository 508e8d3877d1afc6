#include "skel/shell_camera_moves.h"

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"

namespace {

ox::Vector3 Scaled(const ox::Vector3& v, float s)
{
    return ox::Vector3{v.x * s, v.y * s, v.z * s};
}

ox::Vector3 Sum(const ox::Vector3& a, const ox::Vector3& b)
{
    return ox::Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// The axis is read from the frame before the rotation joins it, so that the camera turns about the axis
// it had.
void RotateAbout(ox::Camera* camera, ox::Vector3 ox::Matrix::*axisOf, float degrees, const ox::Vector3* point)
{
    ox::Frame* frame = camera ? ox::CameraGetFrame(camera) : nullptr;
    if (!frame) {
        return;
    }
    const ox::Vector3 axis = frame->modelling.*axisOf;
    const ox::Vector3 centre = point ? *point : frame->modelling.pos;
    const ox::Vector3 toOrigin = Scaled(centre, -1.0f);
    ox::FrameTranslate(frame, &toOrigin, ox::kCombinePostConcat);
    ox::FrameRotate(frame, &axis, degrees, ox::kCombinePostConcat);
    ox::FrameTranslate(frame, &centre, ox::kCombinePostConcat);
}

}  // namespace

void ShellCameraMove(ox::Camera* camera, const ox::Vector3& delta)
{
    ox::Frame* frame = camera ? ox::CameraGetFrame(camera) : nullptr;
    if (!frame) {
        return;
    }
    const ox::Matrix& m = frame->modelling;
    const ox::Vector3 translation = Sum(Sum(Scaled(m.right, delta.x), Scaled(m.up, delta.y)), Scaled(m.at, delta.z));
    ox::FrameTranslate(frame, &translation, ox::kCombinePostConcat);
}

void ShellCameraTurn(ox::Camera* camera, float degrees, const ox::Vector3* point)
{
    RotateAbout(camera, &ox::Matrix::up, degrees, point);
}

void ShellCameraTilt(ox::Camera* camera, float degrees, const ox::Vector3* point)
{
    RotateAbout(camera, &ox::Matrix::right, degrees, point);
}

void ShellCameraRoll(ox::Camera* camera, float degrees, const ox::Vector3* point)
{
    RotateAbout(camera, &ox::Matrix::at, degrees, point);
}
