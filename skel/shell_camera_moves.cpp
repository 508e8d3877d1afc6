/*
 * Moves and rotates a camera by changing the matrix of its frame. ShellCameraMove turns a step
 * along the camera's axes into one translation; the turn, tilt and roll share RotateAbout and
 * differ only in the matrix vector they pass as the axis.
 */
#include "skel/shell_camera_moves.h"

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/vector_math.h"

namespace {

// The axis is read from the frame before the rotation joins it, so that the camera turns about the axis
// it had.
void RotateAbout(ox::Camera* camera, ox::Vector3 ox::Matrix::*axisOf, float degrees, const ox::Vector3* point)
{
    ox::Frame* frame = camera ? ox::CameraGetFrame(camera) : nullptr;
    if (!frame) {
        return;
    }
    const ox::Vector3 axis = frame->modelling.*axisOf;
    // A copy, because the first translation already changes the frame's position.
    const ox::Vector3 centre = point ? *point : frame->modelling.pos;
    // Shifts the point to the origin, rotates there and shifts back, so the point stays fixed. A
    // camera at (0, 0, 0) turned 180 degrees about up around (0, 0, 5) goes to (0, 0, -5), (0, 0,
    // 5) and then (0, 0, 10).
    const ox::Vector3 toOrigin = ox::Vector3Scaled(centre, -1.0f);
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
    const ox::Vector3 translation =
        ox::Vector3Sum(ox::Vector3Sum(ox::Vector3Scaled(m.right, delta.x), ox::Vector3Scaled(m.up, delta.y)),
                       ox::Vector3Scaled(m.at, delta.z));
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
