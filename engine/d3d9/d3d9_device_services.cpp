/*
 * Answers questions about the device and camera from the shared d3d9Device record, and keeps the
 * small settings that go with them. The format check needs the Direct3D object and clip planes
 * need the device, while the frustum tests work from the camera alone.
 */
#include "engine/d3d9/d3d9_device_services.h"

#include "engine/core/bounding_box.h"
#include "engine/core/camera.h"
#include "engine/core/sphere.h"
#include "engine/d3d9/d3d9_result.h"

namespace ox {

namespace {

// Kept outside d3d9Device, so D3D9DeviceStateClear leaves it as it is.
DWORD clearStencilValue = 0;

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

const D3DCAPS9* D3D9GetCaps()
{
    return &d3d9Device.caps;
}

int D3D9SupportsDXTTextures()
{
    constexpr D3DFORMAT kCompressed[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    if (d3d9Device.direct3d == nullptr) {
        return 0;
    }
    for (D3DFORMAT format : kCompressed) {
        if (SUCCEEDED(d3d9Device.direct3d->CheckDeviceFormat(d3d9Device.adapter, d3d9Device.deviceType,
                                                             d3d9Device.chosenMode.format, 0, D3DRTYPE_TEXTURE,
                                                             format))) {
            return 1;
        }
    }
    return 0;
}

void D3D9SetClearStencilValue(DWORD value)
{
    clearStencilValue = value;
}

DWORD D3D9GetClearStencilValue()
{
    return clearStencilValue;
}

int D3D9SetClipPlane(DWORD index, const float* plane)
{
    return D3D9Succeeded(d3d9Device.device->SetClipPlane(index, plane));
}

int D3D9CameraSphereInFrustum(const Camera* camera, const Sphere* sphere)
{
    for (const FrustumPlane& plane : camera->frustumPlanes) {
        // Normals point out of the frustum and must have unit length for the radius to compare.
        // With normal (1,0,0), distance 10 and radius 2, a centre at x = 8 gives -2 and passes; x
        // = 9 gives -1 and fails, though part of the sphere is inside.
        if (Dot(plane.normal, sphere->center) - plane.distance > -sphere->radius) {
            return 0;
        }
    }
    return 1;
}

int D3D9CameraBoxInFrustum(const Camera* camera, const BoundingBox* box)
{
    for (const FrustumPlane& plane : camera->frustumPlanes) {
        // The plane's bytes say which normal components are not negative: there the maximum lies
        // farthest out.
        const Vector3 corner{plane.positiveX ? box->sup.x : box->inf.x, plane.positiveY ? box->sup.y : box->inf.y,
                             plane.positiveZ ? box->sup.z : box->inf.z};
        // One corner per plane is enough, since no other lies farther out. With normal (1,0,0) and
        // distance 10, a box from x = 4 to 11 fails on 11, while one ending at 10 passes.
        if (Dot(plane.normal, corner) > plane.distance) {
            return 0;
        }
    }
    return 1;
}

void D3D9SetDeviceReleaseCallback(D3D9DeviceCallback callback)
{
    d3d9Device.releaseCallback = callback;
}

D3D9DeviceCallback D3D9GetDeviceReleaseCallback()
{
    return d3d9Device.releaseCallback;
}

void D3D9SetDeviceRestoreCallback(D3D9DeviceCallback callback)
{
    d3d9Device.restoreCallback = callback;
}

D3D9DeviceCallback D3D9GetDeviceRestoreCallback()
{
    return d3d9Device.restoreCallback;
}

}  // namespace ox
