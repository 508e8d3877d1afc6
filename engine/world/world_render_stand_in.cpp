// Stand-in for the world and world-sector modules, world membership and the world pipelines; those
// modules replace this file.
#include "engine/world/world_render_stand_in.h"

#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_registries.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

// The world objects' areas hold pointers, so their sizes are counted in pointers.
constexpr std::int32_t kEngineDataSize = 3 * sizeof(void*);
constexpr std::int32_t kCameraDataSize = 7 * sizeof(void*);
constexpr std::int32_t kObjectDataSize = 2 * sizeof(void*);

// Constructor shared by the registrations below: it clears just the size bytes at offset that
// belong to the plug-in, so the pointers kept there start out null.
void* ZeroArea(void* object, std::int32_t offset, std::int32_t size)
{
    std::memset(static_cast<char*>(object) + offset, 0, static_cast<std::size_t>(size));
    return object;
}

// Refuses by recording the read error and answering null, without looking at the stream or the
// object.
Stream* RefuseUnreadable(Stream*, std::int32_t, void*, std::int32_t, std::int32_t)
{
    WorldReportMalformed();
    return nullptr;
}

// Stands beside a null write callback: the size is 0 for every object, so no data is announced
// that nothing would write.
std::int32_t NothingToWrite(const void*, std::int32_t, std::int32_t)
{
    return 0;
}

}  // namespace

std::int32_t WorldRecordSize()
{
    return 0;
}

std::int32_t WorldSectorRecordSize()
{
    return 0;
}

// This getter and the next ignore their argument and answer null, so callers must cope with a
// world or sector that has no pipeline.
const Pipeline* WorldPipelineOf(const void*)
{
    return nullptr;
}

const Pipeline* WorldSectorPipelineOf(const void*)
{
    return nullptr;
}

bool WorldObjectExtensionsAttach()
{
    // All five registrations run, engine first and lights last, before any result is looked at; a
    // failure in one does not hold back the later ones.
    const std::int32_t offsets[] = {
        EngineRegisterPlugin(kEngineDataSize, kPluginIdWorldObjects, &ZeroArea, nullptr),
        CameraRegisterPlugin(kCameraDataSize, kPluginIdWorldObjects, &ZeroArea, nullptr, nullptr),
        AtomicRegisterPlugin(kObjectDataSize, kPluginIdWorldObjects, &ZeroArea, nullptr, nullptr),
        AtomicGroupRegisterPlugin(kObjectDataSize, kPluginIdWorldObjects, &ZeroArea, nullptr, nullptr),
        LightRegisterPlugin(kObjectDataSize, kPluginIdWorldObjects, &ZeroArea, nullptr, nullptr),
    };
    for (const std::int32_t offset : offsets) {
        // Only a negative offset counts as a failure; 0 is a valid place for a plug-in's data.
        if (offset < 0) {
            return false;
        }
    }
    return true;
}

bool WorldSectorBinMeshAttach()
{
    // The plug-in asks for zero bytes, so it needs no constructor, destructor or copy. The stream
    // callbacks are added only once the plug-in itself is registered.
    return WorldSectorRegisterPlugin(0, kPluginIdBinMesh, nullptr, nullptr, nullptr) >= 0 &&
           WorldSectorRegisterPluginStream(kPluginIdBinMesh, &RefuseUnreadable, nullptr, &NothingToWrite) >= 0;
}

bool NativeDataAttach()
{
    // Geometry comes first, then world sectors, each as plug-in and then stream callbacks. The
    // chain stops at the first failure and does not undo the registrations already made.
    return GeometryRegisterPlugin(0, kPluginIdNativeData, nullptr, nullptr, nullptr) >= 0 &&
           GeometryRegisterPluginStream(kPluginIdNativeData, &RefuseUnreadable, nullptr, &NothingToWrite) >= 0 &&
           WorldSectorRegisterPlugin(0, kPluginIdNativeData, nullptr, nullptr, nullptr) >= 0 &&
           WorldSectorRegisterPluginStream(kPluginIdNativeData, &RefuseUnreadable, nullptr, &NothingToWrite) >= 0;
}

bool WorldPipelinesModuleAttach()
{
    return true;
}

bool WorldDefaultPipelinesCreate()
{
    return true;
}

void WorldDefaultPipelinesDestroy() {}

}  // namespace ox
