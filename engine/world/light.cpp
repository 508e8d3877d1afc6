/*
 * Creates, changes and destroys lights, whose memory comes from a single free list.
 * LightModuleOpen makes that list with entries of the registry's total size, and keeps the module
 * offset through which the other functions reach it. Plug-in registrations and list sizes
 * therefore have to be in place before the open. A light gets its defaults first and its plug-in
 * data second, and destruction undoes this in reverse. LightModuleClose destroys the lights still
 * in use before it gives up the list and the offset.
 */
#include "engine/world/light.h"

#include <cmath>

#include "engine/core/engine_instance.h"
#include "engine/core/free_list.h"
#include "engine/world/atomic_group.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintLightList = 0x40000 | kPluginIdLights;
constexpr MemoryHint kHintLight = 0x30000 | kPluginIdLights;
constexpr float kRightAngle = 1.5707964f;

// Negative while the module is closed, which is what LightCreate tests before it touches the list.
std::int32_t moduleOffset = -1;
std::int32_t entriesPerBlock = 32;
std::int32_t blocksToReserve = 1;
FreeList lightListRecord;
PluginRegistry lightRegistry = PluginRegistryMake(sizeof(Light));

LightModule* ModuleData()
{
    return static_cast<LightModule*>(EnginePluginData(moduleOffset));
}

// The sync callback given to each new light; it recomputes nothing and hands the object back.
FramedObject* SyncNothing(FramedObject* object)
{
    return object;
}

// The comparison is exact and ignores alpha: 0.5, 0.5, 0.5 is grey, 0.5, 0.5, 0.6 is not. The
// whole field is assigned, so no other private bit outlives a colour change.
void UpdateGreyFlag(Light* light)
{
    const bool grey = light->color.red == light->color.green && light->color.red == light->color.blue;
    light->object.header.privateFlags = grey ? kLightGrey : 0;
}

void DestroyLiveLight(void* entry, void*)
{
    auto* light = static_cast<Light*>(entry);
    // The group has to let go first, or it would keep a link into an entry that LightDestroy hands
    // back to the free list.
    if (AtomicGroup* group = LightGetAtomicGroup(light)) {
        AtomicGroupRemoveLight(group, light);
    }
    LightDestroy(light);
}

}  // namespace

void* LightModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    FreeList* lights = FreeListCreateFull(
        static_cast<std::uint32_t>(lightRegistry.totalSize), static_cast<std::uint32_t>(entriesPerBlock),
        alignof(Light), static_cast<std::uint32_t>(blocksToReserve), &lightListRecord, kHintLightList);
    if (!lights) {
        return nullptr;
    }
    // Stored before the next line because ModuleData looks the area up through this offset. When
    // the list cannot be made, the offset is left unchanged.
    moduleOffset = offset;
    ModuleData()->lights = lights;
    return instance;
}

void* LightModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // The atomic module closes after this one: lights of live groups go here, out of their groups.
    FreeListForAllUsed(ModuleData()->lights, &DestroyLiveLight, nullptr);
    FreeListDestroy(ModuleData()->lights);
    ModuleData()->lights = nullptr;
    // Reset last, since destroying the lights and the list still goes through ModuleData.
    moduleOffset = -1;
    return instance;
}

int LightSetFreeListSize(std::int32_t entries, std::int32_t blocks)
{
    entriesPerBlock = entries;
    blocksToReserve = blocks;
    return 1;
}

Light* LightCreate(std::int32_t type)
{
    if (moduleOffset < 0) {
        return nullptr;
    }
    auto* light = static_cast<Light*>(FreeListAlloc(ModuleData()->lights, kHintLight));
    if (!light) {
        return nullptr;
    }
    FramedObjectInitialize(&light->object, kObjectTypeLight, &SyncNothing);
    // Only the low 8 bits of the type are kept, enough for the values of LightType up to 0x82.
    light->object.header.subtype = static_cast<std::uint8_t>(type);
    light->object.header.flags = kLightLightsAtomics | kLightLightsWorld;
    // Matches what UpdateGreyFlag would find for the white set below.
    light->object.header.privateFlags = kLightGrey;
    light->radius = 0.0f;
    light->color = LightColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Minus the cosine of a right angle, so a new light starts with the widest cone
    // LightSetConeAngle accepts.
    light->cone = 0.0f;
    ListLinkInitHead(&light->sectorTies);
    ListLinkInitHead(&light->worldLink);
    // Being one behind, the stamp differs from the current light frame; a counter of 0 wraps to
    // 65535.
    light->stamp = static_cast<std::uint16_t>(engineInstance->lightFrame - 1);
    // Runs after the fields are set, so plug-in constructors see a complete light. On failure the
    // entry goes straight back to the list, without LightDestroy.
    if (!PluginRegistryInitObject(&lightRegistry, light)) {
        FreeListFree(ModuleData()->lights, light);
        return nullptr;
    }
    return light;
}

// Plug-in destructors run while the light still has its fields and frame; the frame link goes next
// and the memory last.
int LightDestroy(Light* light)
{
    PluginRegistryDeInitObject(&lightRegistry, light);
    FramedObjectUnlinkFrame(&light->object);
    FreeListFree(ModuleData()->lights, light);
    return 1;
}

Light* LightSetRadius(Light* light, float radius)
{
    light->radius = radius;
    // A light without a frame only stores the radius; otherwise the frame is marked dirty as
    // though it had moved.
    if (Frame* frame = LightGetFrame(light)) {
        FrameMarkDirty(frame);
    }
    return light;
}

Light* LightSetColor(Light* light, const LightColor* color)
{
    light->color = *color;
    UpdateGreyFlag(light);
    return light;
}

Light* LightSetConeAngle(Light* light, float angle)
{
    // Written as a negated range test so that a NaN angle is refused too.
    if (!(angle >= 0.0f && angle <= kRightAngle)) {
        return nullptr;
    }
    // An angle of 0 gives -1, 60 degrees (about 1.0472) gives -0.5, and a right angle gives about
    // 0. LightGetConeAngle negates again before taking the arc cosine.
    light->cone = -std::cos(angle);
    return light;
}

float LightGetConeAngle(const Light* light)
{
    return std::acos(-light->cone);
}

Frame* LightGetFrame(const Light* light)
{
    return FramedObjectGetFrame(&light->object);
}

Light* LightSetFrame(Light* light, Frame* frame)
{
    FramedObjectSetFrame(&light->object, frame);
    return light;
}

std::int32_t LightGetType(const Light* light)
{
    return light->object.header.subtype;
}

// The space asked for here must be registered before LightModuleOpen, which fixes the entry size
// of the free list.
std::int32_t LightRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                 PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&lightRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t LightRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                       PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&lightRegistry, pluginId, read, write, getSize);
}

std::int32_t LightSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&lightRegistry, pluginId, always);
}

std::int32_t LightGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&lightRegistry, pluginId);
}

PluginRegistry* LightRegistry()
{
    return &lightRegistry;
}

}  // namespace ox
