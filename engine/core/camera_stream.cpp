#include "engine/core/camera_stream.h"

#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/core/struct_chunk.h"

namespace ox {

namespace {

constexpr std::uint32_t kStructWords = kCameraStructSize / 4;
// The struct chunk with its header, and the extension chunk's header.
constexpr std::uint32_t kFixedBodySize = kChunkHeaderSize + kCameraStructSize + kChunkHeaderSize;

// Word order of the struct: view window x, y, view offset x, y, near, far, fog, projection.
void PutStruct(std::uint32_t* words, const Camera* camera)
{
    std::memcpy(words, &camera->viewWindow, 8);
    std::memcpy(words + 2, &camera->viewOffset, 8);
    std::memcpy(words + 4, &camera->nearPlane, 4);
    std::memcpy(words + 5, &camera->farPlane, 4);
    std::memcpy(words + 6, &camera->fogPlane, 4);
    std::memcpy(words + 7, &camera->projection, 4);
}

void TakeStruct(CameraStreamStruct* record, const std::uint32_t* words)
{
    std::memcpy(&record->viewWindow, words, 8);
    std::memcpy(&record->viewOffset, words + 2, 8);
    std::memcpy(&record->nearPlane, words + 4, 4);
    std::memcpy(&record->farPlane, words + 5, 4);
    std::memcpy(&record->fogPlane, words + 6, 4);
    std::memcpy(&record->projection, words + 7, 4);
}

// Depths and the 2D drawing's reciprocal w divide by the near distance, and the depth scale by the
// span between the planes: the near plane must lie in front of the eye and before the far plane.
bool ClipPlanesUsable(const CameraStreamStruct& record)
{
    if (record.nearPlane > 0.0f && record.nearPlane < record.farPlane) {
        return true;
    }
    ErrorReport(kPluginIdCore, kErrorInvalidValue);
    return false;
}

}  // namespace

std::uint32_t CameraStreamGetSize(const Camera* camera)
{
    return kFixedBodySize + static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(CameraPluginRegistry(), camera));
}

const Camera* CameraStreamWrite(const Camera* camera, Stream* stream)
{
    std::uint32_t words[kStructWords];
    PutStruct(words, camera);
    if (!StreamWriteChunkHeader(stream, kChunkCamera, CameraStreamGetSize(camera), kChunkWriteVersion,
                                kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kCameraStructSize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteInt32(stream, words, kCameraStructSize) ||
        !PluginRegistryWriteDataChunks(CameraPluginRegistry(), stream, camera)) {
        return nullptr;
    }
    return camera;
}

CameraStreamStruct* CameraStreamReadStruct(Stream* stream, CameraStreamStruct* record, std::uint32_t* bytesRead)
{
    std::uint32_t words[kStructWords];
    if (!StreamReadStructChunk(stream, words, kCameraStructSize, bytesRead)) {
        return nullptr;
    }
    TakeStruct(record, words);
    return record;
}

Camera* CameraStreamRead(Stream* stream)
{
    CameraStreamStruct record;
    std::uint32_t bytesRead;
    if (!CameraStreamReadStruct(stream, &record, &bytesRead) || !ClipPlanesUsable(record)) {
        return nullptr;
    }
    Camera* camera = CameraCreate();
    if (!camera) {
        return nullptr;
    }
    if (!PluginRegistryReadDataChunks(CameraPluginRegistry(), stream, camera)) {
        CameraDestroy(camera);
        return nullptr;
    }
    CameraSetViewWindow(camera, &record.viewWindow);
    CameraSetViewOffset(camera, &record.viewOffset);
    CameraSetNearClipPlane(camera, record.nearPlane);
    CameraSetFarClipPlane(camera, record.farPlane);
    camera->fogPlane = record.fogPlane;
    if (!CameraSetProjection(camera, record.projection)) {
        CameraDestroy(camera);
        return nullptr;
    }
    return camera;
}

}  // namespace ox
