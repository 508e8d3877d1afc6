#pragma once
// The camera chunk (type 5): a camera's projection settings and its plug-in data.

#include <cstdint>

#include "engine/core/camera.h"
#include "engine/core/stream.h"

namespace ox {

// The struct chunk's body.
struct CameraStreamStruct {
    Vector2 viewWindow;
    Vector2 viewOffset;
    float nearPlane;
    float farPlane;
    float fogPlane;
    std::int32_t projection;
};

constexpr std::uint32_t kCameraStructSize = 32;

// The camera chunk's body size.
std::uint32_t CameraStreamGetSize(const Camera* camera);
const Camera* CameraStreamWrite(const Camera* camera, Stream* stream);
// Reads a camera chunk body (its header already consumed) into a new camera; the settings are
// applied after the plug-in data is read, so plug-in readers see a camera with default settings.
// A chunk that cannot be read whole, names no known projection, or has a near plane not in front of
// the eye or not before the far plane (invalid value) is refused: null, and no camera is left behind.
Camera* CameraStreamRead(Stream* stream);
// Finds the struct chunk and reads its first 32 bytes; any further struct bytes are skipped, a
// shorter struct is refused. The out count is the struct chunk's size with its header.
CameraStreamStruct* CameraStreamReadStruct(Stream* stream, CameraStreamStruct* record, std::uint32_t* bytesRead);

}  // namespace ox
