/*
 * Stores a light as a chunk and rebuilds it from one. The body is a fixed struct chunk followed by
 * the plug-in data, and LightStreamGetSize has to match what LightStreamWrite puts out, because
 * its result goes into the light chunk's header. Reading makes the light with LightCreate,
 * overwrites the defaults from the struct and then lets the plug-ins read their part.
 */
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/core/struct_chunk.h"
#include "engine/world/light.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

// Radius, red, green, blue, cone, then flags in the low half and the light type in the high half.
struct LightStruct {
    float radius;
    float red;
    float green;
    float blue;
    float cone;
    // A directional light (type 1) with both light flags set is stored as 0x00010003.
    std::uint32_t flagsAndType;
};

constexpr std::uint32_t kStructSize = 24;
static_assert(sizeof(LightStruct) == kStructSize, "the light struct is six words");
// The struct chunk and the extension chunk's header.
constexpr std::uint32_t kFixedBodySize = kChunkHeaderSize + kStructSize + kChunkHeaderSize;

}  // namespace

std::uint32_t LightStreamGetSize(const Light* light)
{
    return kFixedBodySize + static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(LightRegistry(), light));
}

const Light* LightStreamWrite(const Light* light, Stream* stream)
{
    // Neither alpha nor the private flags are stored; LightStreamRead sets alpha to 1 and works
    // out the grey flag again.
    const LightStruct record{
        light->radius,      light->color.red,
        light->color.green, light->color.blue,
        light->cone,        light->object.header.flags | (std::uint32_t{light->object.header.subtype} << 16)};
    // The first write that fails ends the chain, and what has already gone out stays in the
    // stream. The five reals are written as one run from the start of the record, so radius to
    // cone must stay adjacent and in this order.
    if (!StreamWriteChunkHeader(stream, kChunkLight, LightStreamGetSize(light), kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kStructSize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteReal(stream, &record, 5 * sizeof(float)) ||
        !StreamWriteInt32(stream, &record.flagsAndType, sizeof record.flagsAndType) ||
        !PluginRegistryWriteDataChunks(LightRegistry(), stream, light)) {
        return nullptr;
    }
    return light;
}

Light* LightStreamRead(Stream* stream)
{
    LightStruct record;
    if (!WorldReadStructUpTo(stream, &record, kStructSize, nullptr)) {
        return nullptr;
    }
    Light* light = LightCreate(static_cast<std::int32_t>(record.flagsAndType >> 16));
    if (!light) {
        return nullptr;
    }
    light->radius = record.radius;
    // Set through LightSetColor, not field by field, so that the grey flag follows the colour
    // read.
    const LightColor color{record.red, record.green, record.blue, 1.0f};
    LightSetColor(light, &color);
    // The stored value is already minus the cosine, so it does not pass through LightSetConeAngle,
    // which expects an angle.
    light->cone = record.cone;
    // Replaces the defaults from LightCreate; of the 16 stored flag bits the low 8 are kept.
    light->object.header.flags = static_cast<std::uint8_t>(record.flagsAndType & 0xFFFF);
    if (!PluginRegistryReadDataChunks(LightRegistry(), stream, light)) {
        LightDestroy(light);
        return nullptr;
    }
    return light;
}

// The buffer must have room for 24 bytes.
void* LightStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length)
{
    return StreamReadStructChunk(stream, buffer, kStructSize, length) ? buffer : nullptr;
}

}  // namespace ox
