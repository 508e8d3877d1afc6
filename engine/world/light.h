#pragma once
// Lights (engine plug-in 0x505): directional, ambient and local lights placed by a frame, and the
// light chunk (type 0x12).

#include <cstddef>
#include <cstdint>

#include "engine/core/frame.h"
#include "engine/core/list_link.h"
#include "engine/core/plugin_registry.h"
#include "engine/core/stream.h"

namespace ox {

struct FreeList;

enum LightType : std::uint8_t {
    kLightDirectional = 1,
    kLightAmbient = 2,
    kLightFirstLocal = 0x80,
    kLightPoint = 0x80,
    kLightSpot = 0x81,
    kLightSoftSpot = 0x82,
};

// Flags of a light.
constexpr std::uint8_t kLightLightsAtomics = 0x1;
constexpr std::uint8_t kLightLightsWorld = 0x2;
// Private flags of a light.
constexpr std::uint8_t kLightGrey = 0x1;

struct LightColor {
    float red;
    float green;
    float blue;
    float alpha;
};

// The header's subtype is the light type.
struct Light {
    FramedObject object;  // type 3
    float radius;
    LightColor color;
    float cone;  // minus the cosine of the cone angle
    ListLink sectorTies;
    ListLink worldLink;
    std::uint16_t stamp;  // one behind the engine's light-frame counter at creation
};

// The light whose world-list link this is.
inline Light* LightOfWorldLink(const ListLink* link)
{
    return reinterpret_cast<Light*>(const_cast<char*>(reinterpret_cast<const char*>(link)) -
                                    offsetof(Light, worldLink));
}

// The module's area in the engine instance.
struct LightModule {
    FreeList* lights;
};

void* LightModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
// Destroys every light still alive (taken out of its group first), then the free list.
void* LightModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Entries per block and blocks reserved, taken at the next open.
int LightSetFreeListSize(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

Light* LightCreate(std::int32_t type);
// The light must have left its world and group first.
int LightDestroy(Light* light);
Light* LightSetRadius(Light* light, float radius);
Light* LightSetColor(Light* light, const LightColor* color);
// Null for an angle below 0 or above a right angle; the cone is then unchanged.
Light* LightSetConeAngle(Light* light, float angle);
float LightGetConeAngle(const Light* light);
Frame* LightGetFrame(const Light* light);
Light* LightSetFrame(Light* light, Frame* frame);
std::int32_t LightGetType(const Light* light);

// The light chunk's body size.
std::uint32_t LightStreamGetSize(const Light* light);
const Light* LightStreamWrite(const Light* light, Stream* stream);
// Reads a light chunk body (its header consumed); a struct longer than 24 bytes is malformed.
Light* LightStreamRead(Stream* stream);
// The struct's first 24 bytes into the buffer, the rest skipped; the out count is the struct chunk
// with its header.
void* LightStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length);

std::int32_t LightRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                 PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t LightRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                       PluginDataChunkGetSize getSize);
std::int32_t LightSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);
std::int32_t LightGetPluginOffset(std::uint32_t pluginId);
PluginRegistry* LightRegistry();

}  // namespace ox
