/*
 * Begins and ends the drawing of a camera. The begin call turns the camera's frame and view window
 * into device matrices, binds the targets, sets the viewport and fog range and then begins the
 * scene; the end call finishes a camera texture that was drawn in the back buffer and forgets the
 * camera. Binding must come before the viewport, since setting a render target in Direct3D 9
 * resets the viewport to the whole target. Between the two calls renderingCamera holds the current
 * camera.
 */
#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_transforms.h"
#include "engine/d3d9/fpu_setup.h"

namespace ox {

namespace {

Camera* renderingCamera = nullptr;

// Kept between calls: SetProjectionTransform rewrites the entries that vary, and the others stay 0
// from here.
D3DMATRIX projectionTemplate{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Float render states are passed as the raw bits in a DWORD: 1.0f becomes 0x3F800000.
DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void SetRow(float* row, const Vector3& v, float w)
{
    // The engine's camera space is right-handed; the device's is left-handed: x flips.
    row[0] = -v.x;
    row[1] = v.y;
    row[2] = v.z;
    row[3] = w;
}

void SetViewTransform(const Camera* camera)
{
    Matrix inverse{};
    Frame* frame = CameraGetFrame(camera);
    if (frame == nullptr) {
        D3D9SetTransform(D3DTS_VIEW, nullptr);
        return;
    }
    // The view matrix takes world space to camera space, so it is the inverse of the frame's world
    // matrix.
    MatrixInvert(&inverse, FrameGetWorldMatrix(frame));
    D3DMATRIX view{};
    SetRow(view.m[0], inverse.right, 0.0f);
    SetRow(view.m[1], inverse.up, 0.0f);
    SetRow(view.m[2], inverse.at, 0.0f);
    SetRow(view.m[3], inverse.pos, 1.0f);
    D3D9SetTransform(D3DTS_VIEW, &view);
}

void SetProjectionTransform(const Camera* camera)
{
    // The view window is the half size of the visible window at distance 1: the device's scale is its
    // reciprocal, so that the picture shows what the camera's frustum holds.
    float* p = &projectionTemplate.m[0][0];
    p[0] = camera->reciprocalViewWindow.x;
    p[5] = camera->reciprocalViewWindow.y;
    // The offset skews x and y by depth, and entries 12 and 13 cancel the skew at distance 1. With
    // a reciprocal of 2 and an offset of 0.1 the shift is 0.2 times z minus 0.2.
    p[8] = camera->viewOffset.x * camera->reciprocalViewWindow.x;
    p[9] = camera->viewOffset.y * camera->reciprocalViewWindow.y;
    p[12] = -p[8];
    p[13] = -p[9];
    // Both projections divide by this, so the far and near planes must differ.
    const float depth = camera->farPlane - camera->nearPlane;
    if (camera->projection == kCameraParallel) {
        p[10] = 1.0f / depth;
        p[11] = 0.0f;
        p[15] = 1.0f;
    } else {
        p[10] = camera->farPlane / depth;
        p[11] = 1.0f;
        p[15] = 0.0f;
    }
    // Puts the near plane at depth 0 and the far plane at 1. For planes 1 and 101 the parallel
    // entries are 0.01 and -0.01, the perspective ones 1.01 and -1.01, and z = 101 gives 102.01 -
    // 1.01 = 101, which the divide by z turns into 1.
    p[14] = -(p[10] * camera->nearPlane);
    D3D9SetTransform(D3DTS_PROJECTION, &projectionTemplate);
}

}  // namespace

void D3D9SetCameraViewport(const Raster* frameBuffer, bool atOrigin)
{
    D3DVIEWPORT9 viewport{};
    if (frameBuffer != nullptr) {
        // A window camera's clear passes atOrigin, which drops the raster's offset but keeps its
        // size.
        viewport.X = atOrigin ? 0 : static_cast<DWORD>(frameBuffer->offsetX);
        viewport.Y = atOrigin ? 0 : static_cast<DWORD>(frameBuffer->offsetY);
        viewport.Width = static_cast<DWORD>(frameBuffer->width);
        viewport.Height = static_cast<DWORD>(frameBuffer->height);
    }
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    d3d9Device.device->SetViewport(&viewport);
}

Camera* D3D9GetRenderingCamera()
{
    return renderingCamera;
}

int D3D9BeginCameraUpdate(void*, void* in, std::int32_t)
{
    auto* camera = static_cast<Camera*>(in);
    if (camera == nullptr || d3d9Device.device == nullptr) {
        return 0;
    }
    FpuReapplyControlWord();
    renderingCamera = camera;
    SetViewTransform(camera);
    SetProjectionTransform(camera);
    if (!D3D9CameraBindTargets(camera)) {
        return 0;
    }
    D3D9SetCameraViewport(camera->frameBuffer, false);
    D3D9SetRenderState(D3DRS_FOGSTART, FloatBits(camera->fogPlane));
    D3D9SetRenderState(D3DRS_FOGEND, FloatBits(camera->farPlane));
    return D3D9RestoreDeviceAndBeginScene();
}

int D3D9EndCameraUpdate(void*, void* in, std::int32_t)
{
    if (const auto* camera = static_cast<const Camera*>(in)) {
        D3D9FinishCameraTexture(camera->frameBuffer);
    }
    renderingCamera = nullptr;
    return 1;
}

}  // namespace ox
