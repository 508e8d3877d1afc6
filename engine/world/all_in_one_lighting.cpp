// Fixed-function lighting of atomics and world sectors: the world's ambient lights summed into the
// ambient colour, its directional lights and the local lights tied to the object's sectors set as
// device lights, and the enabled set changed by difference against the previous object's.
#include <cmath>
#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/vector_math.h"
#include "engine/d3d9/d3d9_device_services.h"
#include "engine/d3d9/d3d9_lights.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_surface_properties.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/sector_ties.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

// The hint is shared by the three index arrays, so the free stack and both light sets are
// allocated under one tag.
constexpr MemoryHint kHintLightArrays = kMemoryHintGrow | kMemoryHintObject | 0x50D;
// Arrays grow by a fixed step, not by doubling: the free stack by 256 entries at a time, the
// per-object sets by 8, so a set goes from capacity 0 to 8 to 16.
constexpr std::uint32_t kFreeIndexGrowth = 256;
constexpr std::uint32_t kSetGrowth = 8;
// Cone angles are compared in radians, so this is the 180 degree limit for the full angle of a
// spot light.
constexpr float kStraightAngle = 3.1415927f;
constexpr float kNarrowestCone = 0.001f;

// The light driver data on every light.
struct LightDriverData {
    // The index names the light's slot on the device and is kept from one object to the next,
    // which is what lets EnablePass compare two sets by number alone.
    std::int32_t index;  // -1 before the light was first set
    // Constant, linear and quadratic terms, stored relative to the light's radius; SetLocal
    // divides them into the device's world-unit terms.
    float attenuation[3];
};

struct IndexArray {
    std::uint32_t* entries;
    std::uint32_t count;
    std::uint32_t capacity;
};

struct LightState {
    // Used as a stack: DestructDriverData pushes the index of a dying light and DeviceIndexOf pops
    // the latest one first.
    IndexArray freeIndexes;
    std::uint32_t nextIndex;  // never handed out yet
    // Each set holds device indexes, not lights. One is filled while the current object's lights
    // are gathered, and the other records what is still enabled on the device.
    IndexArray sets[2];
    int current;                // the set being gathered; the other was enabled for the last object
    std::uint32_t activeLimit;  // 0: none
    // Templates filled once by AllInOneLightStateInitialise. Each light's record starts as a copy,
    // so only the fields that vary per light need writing.
    D3DLIGHT9 directional;
    D3DLIGHT9 local;
    bool live;  // between the atomic pipeline's creation and destruction
};

// Stays -1 until LightDriverDataAttach succeeds, and DriverDataOf adds it without a check, so no
// light may be passed to this code before then.
std::int32_t driverDataOffset = -1;
LightState state;

// The data sits inside the light's own allocation at the registered offset. Constness is cast away
// so that one accessor serves both readers and writers.
LightDriverData* DriverDataOf(const Light* light)
{
    return reinterpret_cast<LightDriverData*>(const_cast<char*>(reinterpret_cast<const char*>(light)) +
                                              driverDataOffset);
}

// Pointer and capacity are replaced only after the reallocation succeeded, so a failure is
// reported and leaves the array's fields and count as they were.
bool Append(IndexArray* array, std::uint32_t value, std::uint32_t growth)
{
    if (array->count == array->capacity) {
        const std::uint32_t capacity = array->capacity + growth;
        auto* grown = static_cast<std::uint32_t*>(
            MemoryRealloc(array->entries, sizeof(std::uint32_t) * capacity, kHintLightArrays));
        if (!grown) {
            ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
            return false;
        }
        array->entries = grown;
        array->capacity = capacity;
    }
    array->entries[array->count++] = value;
    return true;
}

void FreeArray(IndexArray* array)
{
    MemoryFree(array->entries);
    *array = IndexArray{nullptr, 0, 0};
}

// A linear search is enough here because the sets hold just the lights of one object, and
// EnablePass cuts the current one to the device's limit before searching it.
bool Contains(const IndexArray& array, std::uint32_t value)
{
    for (std::uint32_t i = 0; i < array.count; ++i) {
        if (array.entries[i] == value) {
            return true;
        }
    }
    return false;
}

// A light gets its index the first time it is set. Returned indexes are used before new ones: with
// free entries 4 and 2 the next light takes 2, then 4, and only then nextIndex. This keeps the
// numbering compact.
std::int32_t DeviceIndexOf(Light* light)
{
    LightDriverData* data = DriverDataOf(light);
    if (data->index < 0) {
        data->index = state.freeIndexes.count > 0
                          ? static_cast<std::int32_t>(state.freeIndexes.entries[--state.freeIndexes.count])
                          : static_cast<std::int32_t>(state.nextIndex++);
    }
    return data->index;
}

// The index joins the current set only after the device accepted the record, so EnablePass never
// enables a slot whose light could not be set. True means that both steps worked, and callers
// count the object as lit on that.
bool SetDeviceLight(Light* light, const D3DLIGHT9& record)
{
    const auto index = static_cast<DWORD>(DeviceIndexOf(light));
    return D3D9SetLight(index, &record) && Append(&state.sets[state.current], index, kSetGrowth);
}

D3DCOLORVALUE DiffuseOf(const Light* light)
{
    return D3DCOLORVALUE{light->color.red, light->color.green, light->color.blue, light->color.alpha};
}

D3DVECTOR At(const Matrix* matrix)
{
    return D3DVECTOR{matrix->at.x, matrix->at.y, matrix->at.z};
}

// The direction is the at vector of the light's frame. A light without a frame keeps the direction
// of the template.
bool SetDirectional(Light* light)
{
    Frame* frame = LightGetFrame(light);
    D3DLIGHT9 record = state.directional;
    record.Diffuse = DiffuseOf(light);
    if (frame) {
        record.Direction = At(FrameGetWorldMatrix(frame));
    }
    return SetDeviceLight(light, record);
}

// Returns false for a light that can't be set, which the callers treat as adding no light to the
// object.
bool SetLocal(Light* light)
{
    const std::uint8_t type = light->object.header.subtype;
    // A zero radius must be refused here because the attenuation terms below are divided by it.
    if (light->radius == 0.0f || (type != kLightPoint && type != kLightSpot && type != kLightSoftSpot)) {
        return false;
    }
    const LightDriverData* data = DriverDataOf(light);
    D3DLIGHT9 record = state.local;
    record.Diffuse = DiffuseOf(light);
    Frame* frame = LightGetFrame(light);
    const Matrix* matrix = frame ? FrameGetWorldMatrix(frame) : nullptr;
    if (matrix) {
        record.Position = D3DVECTOR{matrix->pos.x, matrix->pos.y, matrix->pos.z};
    }
    // The stored terms apply to distance as a fraction of the radius, hence the division by the
    // radius and by its square. With the default terms 1, 0, 5 and radius 10 the device gets 1, 0
    // and 0.05, so at distance 10 the divisor is 1 + 0.05 * 100 = 6 and the light is down to a
    // sixth, whatever the radius.
    record.Range = light->radius;
    record.Attenuation0 = data->attenuation[0];
    record.Attenuation1 = data->attenuation[1] / light->radius;
    record.Attenuation2 = data->attenuation[2] / (light->radius * light->radius);
    if (type == kLightPoint) {
        record.Type = D3DLIGHT_POINT;
    } else {
        record.Type = D3DLIGHT_SPOT;
        if (matrix) {
            record.Direction = At(matrix);
        }
        // Direct3D's Phi is the full angle of the outer cone, hence the doubling.
        record.Phi = 2.0f * LightGetConeAngle(light);
        // A plain spot has its inner cone as wide as the outer one, which gives a hard edge: a
        // cone angle of 0.5 makes both 1.0. From a straight angle upwards Theta is kept 0.001
        // below Phi. A soft spot leaves Theta at the template's 0, so its light fades from the
        // axis to the edge.
        if (type == kLightSpot) {
            record.Theta = record.Phi < kStraightAngle ? record.Phi : record.Phi - kNarrowestCone;
        }
    }
    return SetDeviceLight(light, record);
}

// Ambient lights add to the ambient colour; directional lights are set when the object has normals.
bool GlobalLights(const World* world, std::uint8_t mask, bool normals)
{
    // The sum starts from black for every object, since the colour is shared and still holds the
    // previous object's ambient light. Two ambient lights with red 0.3 give 0.6, and nothing is
    // clamped here.
    d3d9AmbientColour = D3D9AmbientColour{0.0f, 0.0f, 0.0f, 1.0f};
    bool lit = false;
    for (const ListLink* link = world->globalLights.next; link != &world->globalLights; link = link->next) {
        Light* light = LightOfWorldLink(link);
        // The mask picks the lights meant for this kind of object: the atomic path and the world
        // sector path each pass their own flag.
        if ((light->object.header.flags & mask) == 0) {
            continue;
        }
        if (light->object.header.subtype == kLightAmbient) {
            d3d9AmbientColour.red += light->color.red;
            d3d9AmbientColour.green += light->color.green;
            d3d9AmbientColour.blue += light->color.blue;
            lit = true;
        } else if (light->object.header.subtype == kLightDirectional && normals) {
            // The call stands before the or, so that it runs for each directional light even when
            // an earlier one already made lit true. The other way round, short-circuiting would
            // skip setting it.
            lit = SetDirectional(light) || lit;
        }
    }
    if (!lit) {
        D3D9SetRenderState(D3DRS_AMBIENT, 0);
    }
    return lit;
}

// The current set cut to the device's limit is enabled, whatever the previous object had beyond it
// disabled; the sets then swap.
void EnablePass(bool lit)
{
    // Nothing lit means that nothing was appended either, so the current set is empty and needs no
    // swap. The lights of the last lit object stay enabled on the device and stay recorded in the
    // other set, ready for the next comparison.
    if (!lit) {
        D3D9SetRenderState(D3DRS_LIGHTING, 0);
        return;
    }
    IndexArray& current = state.sets[state.current];
    IndexArray& previous = state.sets[1 - state.current];
    // Directional lights are gathered before local ones, so the cut drops local lights first. With
    // a limit of 8 and 10 lights gathered, the last two are left out.
    if (state.activeLimit != 0 && current.count > state.activeLimit) {
        current.count = state.activeLimit;
    }
    // Disabling comes before enabling, so the device never has more lights on than the limit while
    // changing over. Comparing against the cut set also turns off a light that was on before but
    // now falls beyond the limit.
    for (std::uint32_t i = 0; i < previous.count; ++i) {
        if (!Contains(current, previous.entries[i])) {
            D3D9EnableLight(previous.entries[i], FALSE);
        }
    }
    for (std::uint32_t i = 0; i < current.count; ++i) {
        D3D9EnableLight(current.entries[i], TRUE);
    }
    // The old set is emptied to gather the next object, and the one just enabled becomes the
    // record to compare with.
    previous.count = 0;
    state.current = 1 - state.current;
    D3D9SetRenderState(D3DRS_LIGHTING, 1);
}

// New lights start without a device index and with a falloff that reaches one sixth at the radius.
void* ConstructDriverData(void* object, std::int32_t, std::int32_t)
{
    *DriverDataOf(static_cast<Light*>(object)) = LightDriverData{-1, {1.0f, 0.0f, 5.0f}};
    return object;
}

// The index goes back on the free stack, unless then every index ever handed out would be free:
// the stack is then dropped and numbering starts again.
void* DestructDriverData(void* object, std::int32_t, std::int32_t)
{
    const std::int32_t index = DriverDataOf(static_cast<Light*>(object))->index;
    // A light that was never set has no index to give back, and once the state has been freed
    // there is no numbering left to return it to.
    if (index < 0 || !state.live) {
        return object;
    }
    // With nextIndex 3 and two indexes already free, this light holds the last one in use, so all
    // three can be forgotten.
    if (state.freeIndexes.count + 1 == state.nextIndex) {
        FreeArray(&state.freeIndexes);
        state.nextIndex = 0;
    } else {
        Append(&state.freeIndexes, static_cast<std::uint32_t>(index), kFreeIndexGrowth);
    }
    return object;
}

void* CopyDriverData(void* destination, const void* source, std::int32_t, std::int32_t)
{
    *DriverDataOf(static_cast<Light*>(destination)) = *DriverDataOf(static_cast<const Light*>(source));
    return destination;
}

}  // namespace

// Must succeed before the data of any light is read or written, because the offset kept here is
// what DriverDataOf adds to the light.
bool LightDriverDataAttach()
{
    // A refused registration (after the engine opened) leaves the data where it is.
    const std::int32_t offset = LightRegisterPlugin(sizeof(LightDriverData), kPluginIdLights, &ConstructDriverData,
                                                    &DestructDriverData, &CopyDriverData);
    if (offset >= 0) {
        driverDataOffset = offset;
    }
    return offset >= 0;
}

// Only the stored terms change; the device sees them the next time SetLocal sets this light.
// Directional lights don't use them.
Light* LightSetAttenuation(Light* light, const float attenuation[3])
{
    std::memcpy(DriverDataOf(light)->attenuation, attenuation, sizeof(float) * 3);
    return light;
}

const Light* LightGetAttenuation(const Light* light, float attenuation[3])
{
    std::memcpy(attenuation, DriverDataOf(light)->attenuation, sizeof(float) * 3);
    return light;
}

// Gives -1 for a light that was never set; asking does not assign an index.
std::int32_t LightGetDeviceIndex(const Light* light)
{
    return DriverDataOf(light)->index;
}

// Freeing first makes a repeated call start again with empty sets and index 0. The live flag is
// raised last, and from then on destroyed lights return their indexes.
void AllInOneLightStateInitialise()
{
    AllInOneLightStateFree();
    state.activeLimit = D3D9GetCaps()->MaxActiveLights;
    d3d9AmbientColour = D3D9AmbientColour{0.0f, 0.0f, 0.0f, 1.0f};
    const D3DCOLORVALUE black{0.0f, 0.0f, 0.0f, 1.0f};
    state.directional = D3DLIGHT9{};
    state.directional.Type = D3DLIGHT_DIRECTIONAL;
    state.directional.Diffuse = state.directional.Specular = state.directional.Ambient = black;
    state.local = D3DLIGHT9{};
    state.local.Diffuse = state.local.Specular = state.local.Ambient = black;
    state.local.Falloff = 1.0f;
    state.live = true;
}

// Clearing the live flag makes DestructDriverData ignore lights that outlive this state.
void AllInOneLightStateFree()
{
    FreeArray(&state.freeIndexes);
    FreeArray(&state.sets[0]);
    FreeArray(&state.sets[1]);
    state.nextIndex = 0;
    state.current = 0;
    state.live = false;
}

// Runs before the render callback, which reads the lighting render state set by EnablePass to
// choose how to draw.
void AtomicAllInOneLighting(void* object)
{
    auto* atomic = static_cast<Atomic*>(object);
    const Geometry* geometry = atomic->geometry;
    const World* world = engineInstance->currentWorld;
    bool lit = false;
    if ((geometry->format & kGeometryLight) != 0 && world) {
        const bool normals = (geometry->format & kGeometryNormals) != 0;
        lit = GlobalLights(world, kLightLightsAtomics, normals);
        if (normals) {
            // A light can be tied to several of the sectors the atomic touches. Each call takes a
            // new stamp value, and a light already carrying it is skipped, so it is tested and set
            // at most once per atomic.
            const std::uint16_t pass = ++engineInstance->lightFrame;
            const Sphere* sphere = AtomicGetWorldBoundingSphere(atomic);
            for (ListLink* tie = atomic->sectorTies.next; tie != &atomic->sectorTies; tie = tie->next) {
                ListLink* head = &SectorTieOfObjectLink(tie)->sector->lightTies;
                for (ListLink* link = head->next; link != head; link = link->next) {
                    auto* light = LightOfSectorLink(link);
                    if (light->stamp == pass || (light->object.header.flags & kLightLightsAtomics) == 0) {
                        continue;
                    }
                    light->stamp = pass;
                    Frame* frame = LightGetFrame(light);
                    // Squared lengths are compared to avoid a root. A light of radius 5 and a
                    // sphere of radius 2 meet while the squared distance is below 49; exactly
                    // touching doesn't count.
                    const float reach = light->radius + sphere->radius;
                    if (frame &&
                        reach * reach > Vector3SquaredDistance(sphere->center, FrameGetWorldMatrix(frame)->pos)) {
                        lit = SetLocal(light) || lit;
                    }
                }
            }
        }
    }
    EnablePass(lit);
}

// Local lights come straight from the sector's own ties, so neither a stamp comparison nor a
// distance test is made as for atomics.
void WorldSectorAllInOneLighting(void* object)
{
    auto* sector = static_cast<WorldSector*>(object);
    const World* world = engineInstance->currentWorld;
    bool lit = false;
    if (world && (world->format & kGeometryLight) != 0) {
        lit = GlobalLights(world, kLightLightsWorld, (world->format & kGeometryNormals) != 0);
        ++engineInstance->lightFrame;
        for (ListLink* link = sector->lightTies.next; link != &sector->lightTies; link = link->next) {
            auto* light = LightOfSectorLink(link);
            if ((light->object.header.flags & kLightLightsWorld) != 0) {
                lit = SetLocal(light) || lit;
            }
        }
    }
    EnablePass(lit);
}

}  // namespace ox
