#pragma once

#include <cstdint>

namespace ox {

struct Immediate2DVertex;
struct PipelineNodeDefinition;

// The numbered requests the engine sends to its driver.
enum DeviceRequest : std::int32_t {
    kDeviceRequestOpen = 0,
    kDeviceRequestClose = 1,
    kDeviceRequestStart = 2,
    kDeviceRequestStop = 3,
    kDeviceRequestGetDeviceRecord = 4,
    kDeviceRequestNumVideoModes = 5,
    kDeviceRequestVideoModeInfo = 6,
    kDeviceRequestUseVideoMode = 7,
    kDeviceRequestFocus = 8,
    kDeviceRequestCurrentVideoMode = 10,
    kDeviceRequestStandardFunctions = 11,
    kDeviceRequestTextureMemory = 12,
    kDeviceRequestNumSubSystems = 13,
    kDeviceRequestSubSystemInfo = 14,
    kDeviceRequestCurrentSubSystem = 15,
    kDeviceRequestSelectSubSystem = 16,
    kDeviceRequestFinishStart = 17,
    kDeviceRequestBeginStop = 18,
    kDeviceRequestMaxTextureSize = 19,
    kDeviceRequestDeviceIdentifier = 22,
};

using DeviceRequestHandler = int (*)(std::int32_t request, void* out, void* in, std::int32_t argument);

// One numbered driver operation of the standard-function table.
using StandardFunction = int (*)(void* out, void* in, std::int32_t argument);
constexpr int kStandardFunctionCount = 29;

// The record the driver hands out; request 4 copies it into the engine instance.
struct DeviceRecord {
    float defaultGamma;
    DeviceRequestHandler requestHandler;
    float zBufferNear;
    float zBufferFar;
    int (*setRenderState)(std::int32_t state, void* value);
    int (*getRenderState)(std::int32_t state, void* out);
    int (*immediate2DRenderLine)(Immediate2DVertex* vertices, std::int32_t count, std::int32_t index1,
                                 std::int32_t index2);
    int (*immediate2DRenderTriangle)(Immediate2DVertex* vertices, std::int32_t count, std::int32_t index1,
                                     std::int32_t index2, std::int32_t index3);
    int (*immediate2DRenderPrimitive)(std::int32_t type, Immediate2DVertex* vertices, std::int32_t count);
    int (*immediate2DRenderIndexedPrimitive)(std::int32_t type, Immediate2DVertex* vertices, std::int32_t count,
                                             std::uint16_t* indices, std::int32_t indexCount);
    std::uint32_t reserved[4];
};

// What request 6 writes for one video mode.
struct VideoMode {
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;
    std::int32_t flags;  // bit 0: full screen
    std::int32_t refreshRate;
    std::int32_t format;  // raster format word
};
constexpr std::int32_t kVideoModeFullScreen = 0x1;

// What request 14 writes for one sub-system.
struct SubSystemInfo {
    char name[80];
};

// The entries of the driver that the engine calls directly: the record fetched at open, the attach
// of the driver's own plug-ins at initialisation, and what immediate-mode 3D is built of (its two
// pipeline nodes, and its buffers, made and released with the module). Everything else goes through
// the record.
struct EngineDriver {
    const DeviceRecord* (*getDeviceRecord)();
    int (*attach)();
    PipelineNodeDefinition* (*getImmInstanceNode)();
    PipelineNodeDefinition* (*getSubmitNoLightNode)();
    int (*immediate3DCreateBuffers)();
    void (*immediate3DDestroyBuffers)();
};

// Calls the record's handler; when it refuses, answers requests 13 to 18 itself as far as it can.
// A failure records error 24 (request refused) for the core and returns 0.
int EngineDeviceRequest(const DeviceRecord* record, std::int32_t request, void* out, void* in, std::int32_t argument);

}  // namespace ox
