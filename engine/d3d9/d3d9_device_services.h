#pragma once
// What the pipelines ask of the device beyond bindings: capabilities, the frustum tests, the clear
// stencil value, clip planes and the callbacks run around a device reset.

#include <cstdint>

#include "engine/d3d9/d3d9_device_state.h"

namespace ox {

struct Camera;
struct Sphere;
struct BoundingBox;

// The driver's copy, which may lack the stream-offset and hardware-lighting bits the device has.
const D3DCAPS9* D3D9GetCaps();
// 1 when the device takes any of DXT1 to DXT5 as a texture on the display format.
int D3D9SupportsDXTTextures();

void D3D9SetClearStencilValue(DWORD value);
DWORD D3D9GetClearStencilValue();

int D3D9SetClipPlane(DWORD index, const float* plane);

// 1 when the sphere lies wholly inside the camera's six frustum planes.
int D3D9CameraSphereInFrustum(const Camera* camera, const Sphere* sphere);
// 1 when the box lies wholly inside: for each plane the corner farthest along its normal is inside.
int D3D9CameraBoxInFrustum(const Camera* camera, const BoundingBox* box);

// Installers return nothing; callers that chain keep the previous function from the getter.
void D3D9SetDeviceReleaseCallback(D3D9DeviceCallback callback);
D3D9DeviceCallback D3D9GetDeviceReleaseCallback();
void D3D9SetDeviceRestoreCallback(D3D9DeviceCallback callback);
D3D9DeviceCallback D3D9GetDeviceRestoreCallback();

}  // namespace ox
