/*
 * Manages the life and settings of cameras. Opening the module creates the free list that camera
 * slots come from and records where the module's data sits in the engine instance; creation,
 * destruction and closing reach the list through that offset. A new camera gets its defaults
 * before the plug-in constructors run. The setters store their value and mark the camera's frame
 * dirty, leaving the view matrix and frustum to the frame sync, while the depth scale and shift
 * need no frame and are recomputed at once.
 */
#include "engine/core/camera.h"

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"

namespace ox {

namespace {

constexpr MemoryHint kHintCameraList = 0x40005;
constexpr MemoryHint kHintCamera = 0x30005;
// The view matrix's rows are loaded four floats at once by vectorised kernels.
constexpr std::uint32_t kCameraAlignment = 16;

constexpr Vector2 kDefaultViewWindow{1.0f, 1.0f};
constexpr float kDefaultNearPlane = 0.05f;
constexpr float kDefaultFarPlane = 10.0f;
constexpr float kDefaultFogPlane = 5.0f;
// The share of the depth-buffer range kept free at either end.
constexpr float kDepthRangeMargin = 0.0001f;

// Negative while the module is closed, which is how camera creation knows to refuse.
std::int32_t moduleOffset = -1;
std::int32_t entriesPerBlock = 4;
std::int32_t blocksToReserve = 1;
FreeList cameraListRecord;
PluginRegistry cameraRegistry = PluginRegistryMake(sizeof(Camera));

FramedObject* SyncCameraObject(FramedObject* object)
{
    // The cast relies on the framed object being the first member of the camera, so both share one
    // address.
    return &CameraSyncFrame(reinterpret_cast<Camera*>(object))->object;
}

Camera* MarkFrameDirty(Camera* camera)
{
    // A camera without a frame has nothing to mark; its setting is stored all the same.
    if (Frame* frame = CameraGetFrame(camera)) {
        FrameMarkDirty(frame);
    }
    return camera;
}

void SetDefaults(Camera* camera)
{
    FramedObjectInitialize(&camera->object, kObjectTypeCamera, &SyncCameraObject);
    camera->projection = kCameraPerspective;
    camera->beginUpdate = &CameraBeginUpdateDefault;
    camera->endUpdate = &CameraEndUpdateDefault;
    camera->viewMatrix = Matrix{};
    camera->frameBuffer = nullptr;
    camera->depthBuffer = nullptr;
    camera->viewWindow = kDefaultViewWindow;
    camera->reciprocalViewWindow = Vector2{1.0f / kDefaultViewWindow.x, 1.0f / kDefaultViewWindow.y};
    camera->viewOffset = Vector2{0.0f, 0.0f};
    camera->nearPlane = kDefaultNearPlane;
    camera->farPlane = kDefaultFarPlane;
    camera->fogPlane = kDefaultFogPlane;
    for (FrustumPlane& plane : camera->frustumPlanes) {
        plane = FrustumPlane{};
    }
    camera->frustumBox = BoundingBox{};
    for (Vector3& corner : camera->frustumCorners) {
        corner = Vector3{};
    }
    // Comes last because it reads the projection and both clip distances set above. It also reads
    // the device record, so the engine instance must exist by then.
    CameraUpdateDepthScale(camera);
}

}  // namespace

CameraModule* CameraModuleData()
{
    return static_cast<CameraModule*>(EnginePluginData(moduleOffset));
}

void* CameraModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    // The slot size is the registry's total size at this moment, camera and plug-in data together,
    // so it is fixed for as long as the module stays open.
    FreeList* cameras = FreeListCreateFull(
        static_cast<std::uint32_t>(cameraRegistry.totalSize), static_cast<std::uint32_t>(entriesPerBlock),
        kCameraAlignment, static_cast<std::uint32_t>(blocksToReserve), &cameraListRecord, kHintCameraList);
    if (!cameras) {
        return nullptr;
    }
    // The offset must be stored before the next line, which finds the module's area through it.
    // When the list cannot be created, the offset is left untouched.
    moduleOffset = offset;
    CameraModuleData()->cameras = cameras;
    return instance;
}

void* CameraModuleClose(void* instance, std::int32_t, std::int32_t)
{
    FreeListDestroy(CameraModuleData()->cameras);
    CameraModuleData()->cameras = nullptr;
    // Cleared last, since the two steps above still locate the module's area through it.
    moduleOffset = -1;
    return instance;
}

std::int32_t CameraSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    entriesPerBlock = entries;
    blocksToReserve = blocks;
    return 1;
}

Camera* CameraCreate()
{
    if (moduleOffset < 0) {
        return nullptr;
    }
    auto* camera = static_cast<Camera*>(FreeListAlloc(CameraModuleData()->cameras, kHintCamera));
    if (!camera) {
        return nullptr;
    }
    SetDefaults(camera);
    if (!PluginRegistryInitObject(&cameraRegistry, camera)) {
        // The slot goes straight back to the list rather than through CameraDestroy, so the
        // plug-in destructors are not run from here. No frame has been attached yet, so there is
        // none to unlink.
        FreeListFree(CameraModuleData()->cameras, camera);
        return nullptr;
    }
    return camera;
}

int CameraDestroy(Camera* camera)
{
    // Plug-in destructors run first, while the camera still has its frame and settings; the slot
    // is released only after the last step that uses it.
    PluginRegistryDeInitObject(&cameraRegistry, camera);
    FramedObjectUnlinkFrame(&camera->object);
    FreeListFree(CameraModuleData()->cameras, camera);
    return 1;
}

Camera* CameraClone(const Camera* camera)
{
    Camera* clone = CameraCreate();
    if (!clone) {
        return nullptr;
    }
    // Only settings are copied. The view matrix, frustum planes, corners and box keep the zeroes
    // from creation until a sync of the clone derives them from its frame.
    clone->beginUpdate = camera->beginUpdate;
    clone->endUpdate = camera->endUpdate;
    clone->viewWindow = camera->viewWindow;
    clone->reciprocalViewWindow = camera->reciprocalViewWindow;
    clone->viewOffset = camera->viewOffset;
    clone->nearPlane = camera->nearPlane;
    clone->farPlane = camera->farPlane;
    clone->fogPlane = camera->fogPlane;
    clone->frameBuffer = camera->frameBuffer;
    clone->depthBuffer = camera->depthBuffer;
    clone->projection = camera->projection;
    FramedObjectSetFrame(&clone->object, CameraGetFrame(camera));
    CameraUpdateDepthScale(clone);
    // Plug-in copy functions run last and so find a clone whose settings and frame are already in
    // place.
    PluginRegistryCopyObject(&cameraRegistry, clone, camera);
    return clone;
}

Frame* CameraGetFrame(const Camera* camera)
{
    return FramedObjectGetFrame(&camera->object);
}

Camera* CameraSetViewWindow(Camera* camera, const Vector2* viewWindow)
{
    camera->viewWindow = *viewWindow;
    // The reciprocal is what the view matrix is built from, so the two must change together.
    // Neither component may be zero, or the division gives no finite scale.
    camera->reciprocalViewWindow = Vector2{1.0f / viewWindow->x, 1.0f / viewWindow->y};
    return MarkFrameDirty(camera);
}

Camera* CameraSetViewOffset(Camera* camera, const Vector2* offset)
{
    camera->viewOffset = *offset;
    return MarkFrameDirty(camera);
}

Camera* CameraSetNearClipPlane(Camera* camera, float distance)
{
    camera->nearPlane = distance;
    CameraUpdateDepthScale(camera);
    return MarkFrameDirty(camera);
}

Camera* CameraSetFarClipPlane(Camera* camera, float distance)
{
    camera->farPlane = distance;
    CameraUpdateDepthScale(camera);
    return MarkFrameDirty(camera);
}

Camera* CameraSetProjection(Camera* camera, std::int32_t projection)
{
    // Checked before anything is written, so a refused value leaves both the projection and the
    // depth scale as they were.
    if (projection != kCameraPerspective && projection != kCameraParallel) {
        ErrorReport(kPluginIdCore, ErrorMakeCode(kErrorInvalidValue, "Invalid projection"));
        return nullptr;
    }
    camera->projection = projection;
    MarkFrameDirty(camera);
    return CameraUpdateDepthScale(camera);
}

// Depth values are scale/zc + shift in perspective and scale·zc + shift in parallel projection:
// the near distance maps to just above the buffer's near value and the far one just below its far.
Camera* CameraUpdateDepthScale(Camera* camera)
{
    const float zNear = engineInstance->deviceRecord.zBufferNear;
    const float zFar = engineInstance->deviceRecord.zBufferFar;
    const float margin = (zFar - zNear) * kDepthRangeMargin;
    const float low = zNear + margin;
    const float high = zFar - margin;
    const bool perspective = camera->projection != kCameraParallel;
    // Perspective depth is linear in 1/z, parallel depth in z itself. In perspective neither
    // distance may be zero.
    const float nearTerm = perspective ? 1.0f / camera->nearPlane : camera->nearPlane;
    const float farTerm = perspective ? 1.0f / camera->farPlane : camera->farPlane;
    // Solves the two equations low = scale·nearTerm + shift and high = scale·farTerm + shift, so
    // the two distances must differ. With a buffer range of 0 to 1, near 0.05 and far 10 in
    // perspective, the terms are 20 and 0.1, and the scale is 0.9998 / -19.9, about -0.05024.
    camera->depthScale = (high - low) / (farTerm - nearTerm);
    // The mean of both equations solved for the shift. The same example gives about 1.00492, so
    // the near distance lands on 0.0001 and the far one on 0.9999.
    camera->depthShift = (low + high - camera->depthScale * (nearTerm + farTerm)) / 2.0f;
    return camera;
}

std::int32_t CameraRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                  PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&cameraRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t CameraGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&cameraRegistry, pluginId);
}

std::int32_t CameraRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                        PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&cameraRegistry, pluginId, read, write, getSize);
}

std::int32_t CameraSetPluginStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&cameraRegistry, pluginId, always);
}

const PluginRegistry* CameraPluginRegistry()
{
    return &cameraRegistry;
}

}  // namespace ox
