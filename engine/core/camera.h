#pragma once
// The camera module (engine plug-in 0x405): a framed object that looks along the at-axis of its
// frame and renders into a frame-buffer raster with an optional depth raster. Its view matrix,
// frustum planes, corners and box follow its frame in the sync pass of every camera update; all
// drawing lies between its begin-update and end-update calls.

#include <cstdint>

#include "engine/core/bounding_box.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/plugin_registry.h"
#include "engine/core/sphere.h"

namespace ox {

struct FreeList;
struct Raster;
struct ColorRGBA;

enum CameraProjection : std::int32_t {
    kCameraPerspective = 1,
    kCameraParallel = 2,
};

// A point X is outside when normal·X - distance > 0. Each of the three bytes is 1 when that
// component of the normal is not negative (its sign bit is clear), so that box tests pick their
// corner without testing signs.
struct FrustumPlane {
    Vector3 normal;  // pointing out of the frustum
    float distance;
    std::uint8_t positiveX;
    std::uint8_t positiveY;
    std::uint8_t positiveZ;
};

// The planes in order: far, near, the -right side, the +up side, the +right side, the -up side.
constexpr int kFrustumPlaneCount = 6;
// Corners 0-3 on the near plane and 4-7 on the far plane, each four at (+right, +up), (-right,
// +up), (-right, -up), (+right, -up).
constexpr int kFrustumCornerCount = 8;

struct Camera;
using CameraUpdateFunction = Camera* (*)(Camera* camera);

struct Camera {
    FramedObject object;  // type 4; its sync function defaults to the camera's frame sync
    std::int32_t projection;
    CameraUpdateFunction beginUpdate;
    CameraUpdateFunction endUpdate;
    Matrix viewMatrix;
    Raster* frameBuffer;
    Raster* depthBuffer;
    Vector2 viewWindow;  // half width and height of the visible window at distance 1
    Vector2 reciprocalViewWindow;
    Vector2 viewOffset;
    float nearPlane;
    float farPlane;
    float fogPlane;
    float depthScale;
    float depthShift;
    FrustumPlane frustumPlanes[kFrustumPlaneCount];
    BoundingBox frustumBox;
    Vector3 frustumCorners[kFrustumCornerCount];
};

// Results of CameraFrustumTestSphere.
enum FrustumTestResult : std::int32_t {
    kFrustumOutside = 0,
    kFrustumBoundary = 1,
    kFrustumInside = 2,
};

// The module's area in the engine instance.
struct CameraModule {
    FreeList* cameras;
};

CameraModule* CameraModuleData();

void* CameraModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* CameraModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Takes effect at the next module open.
std::int32_t CameraSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// Perspective, view window (1, 1), near 0.05, far 10, fog 5, no frame and no rasters.
Camera* CameraCreate();
// Its rasters are not destroyed.
int CameraDestroy(Camera* camera);
// A new camera on the same frame with the same settings, update functions and rasters.
Camera* CameraClone(const Camera* camera);

// The setters mark the camera's frame dirty: the derived data follows at the next sync pass.
Camera* CameraSetViewWindow(Camera* camera, const Vector2* viewWindow);
Camera* CameraSetViewOffset(Camera* camera, const Vector2* offset);
Camera* CameraSetNearClipPlane(Camera* camera, float distance);
Camera* CameraSetFarClipPlane(Camera* camera, float distance);
// 1 or 2; another value is refused with error 0x80000003 and leaves the camera unchanged.
Camera* CameraSetProjection(Camera* camera, std::int32_t projection);
// Maps the near and far distances to just inside the driver's depth-buffer range.
Camera* CameraUpdateDepthScale(Camera* camera);
Frame* CameraGetFrame(const Camera* camera);

// The default frame-sync function: view matrix, frustum corners, planes and box.
Camera* CameraSyncFrame(Camera* camera);
FrustumTestResult CameraFrustumTestSphere(const Camera* camera, const Sphere* sphere);

// Call the camera's own update functions.
Camera* CameraBeginUpdate(Camera* camera);
Camera* CameraEndUpdate(Camera* camera);
// Makes the camera current, syncs the dirty frames and lets the driver begin the scene.
Camera* CameraBeginUpdateDefault(Camera* camera);
// Draws the engine logo and lets the driver end the camera's update; the current camera is
// cleared only when the driver accepts.
Camera* CameraEndUpdateDefault(Camera* camera);
// Draws the engine logo in the lower left corner of the camera's frame buffer, when there is room.
Camera* CameraDrawLogo(Camera* camera);
// Clear flags: 1 frame buffer, 2 depth buffer, 4 stencil.
Camera* CameraClear(Camera* camera, const ColorRGBA* colour, std::int32_t flags);
Camera* CameraShowRaster(Camera* camera, void* window, std::int32_t flags);

std::int32_t CameraRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                  PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t CameraGetPluginOffset(std::uint32_t pluginId);
std::int32_t CameraRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                        PluginDataChunkGetSize getSize);
std::int32_t CameraSetPluginStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);
const PluginRegistry* CameraPluginRegistry();

}  // namespace ox
