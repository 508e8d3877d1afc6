/*
 * Registers the frame and camera modules for tests and looks at the live engine behind them: the
 * objects in use on the modules' free lists and the roots on the dirty-frame list. The helpers
 * read module data, so they need an engine that already has these modules open.
 */
#include "frame_camera_fixture.h"

#include <cstddef>

#include "engine/core/engine_instance.h"
#include "engine/core/engine_modules.h"
#include "engine/core/free_list.h"

namespace ox::test {

void FrameCameraTest::RegisterPlugins()
{
    // A negative offset means the id is not registered yet; a module that the core already lists
    // is not registered twice.
    if (EngineGetPluginOffset(kPluginIdFrames) < 0) {
        ASSERT_GE(EngineRegisterPlugin(sizeof(FrameModule), kPluginIdFrames, &FrameModuleOpen, &FrameModuleClose), 0);
    }
    if (EngineGetPluginOffset(kPluginIdCameras) < 0) {
        ASSERT_GE(EngineRegisterPlugin(sizeof(CameraModule), kPluginIdCameras, &CameraModuleOpen, &CameraModuleClose),
                  0);
    }
    RegisterObjectPlugins();
}

namespace {

std::int32_t CountUsed(FreeList* freeList)
{
    std::int32_t count = 0;
    FreeListForAllUsed(
        freeList, [](void*, void* data) { ++*static_cast<std::int32_t*>(data); }, &count);
    return count;
}

}  // namespace

std::int32_t FrameCameraTest::LiveFrames()
{
    return CountUsed(FrameModuleData()->frames);
}

std::int32_t FrameCameraTest::LiveCameras()
{
    return CountUsed(CameraModuleData()->cameras);
}

std::vector<Frame*> FrameCameraTest::DirtyRoots()
{
    std::vector<Frame*> roots;
    const ListLink* head = &engineInstance->dirtyFrames;
    // The list is circular around a head inside the engine instance, so the walk ends when it
    // meets the head again. An empty list has its head linked to itself.
    for (ListLink* link = head->next; link != head; link = link->next) {
        roots.push_back(reinterpret_cast<Frame*>(reinterpret_cast<char*>(link) - offsetof(Frame, dirtyLink)));
    }
    return roots;
}

void InitializeCountingObject(CountingObject* counting)
{
    // The cast back works because object is the first member of CountingObject.
    FramedObjectInitialize(&counting->object, kObjectTypeLight, [](FramedObject* object) {
        ++reinterpret_cast<CountingObject*>(object)->syncs;
        return object;
    });
}

}  // namespace ox::test
