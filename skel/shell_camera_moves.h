#pragma once

namespace ox {
struct Camera;
struct Vector3;
}  // namespace ox

// Moving the shell's camera in terms of its own axes: its frame's right, up and at vectors. Each change
// joins the frame's transform after what it holds. A camera without a frame is left alone.

// Moves the camera by delta.x along its right axis, delta.y along its up axis and delta.z along its at
// axis.
void ShellCameraMove(ox::Camera* camera, const ox::Vector3& delta);

// Turns the camera about its up axis, tilts it about its right axis or rolls it about its at axis, by
// the angle in degrees, about the line through the point (the camera's position when null).
void ShellCameraTurn(ox::Camera* camera, float degrees, const ox::Vector3* point);
void ShellCameraTilt(ox::Camera* camera, float degrees, const ox::Vector3* point);
void ShellCameraRoll(ox::Camera* camera, float degrees, const ox::Vector3* point);
