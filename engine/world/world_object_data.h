#pragma once
// The world-object plug-in's data on cameras, atomics, atomic groups and lights, as the membership
// modules share it.

#include <cstdint>

#include "engine/core/camera.h"
#include "engine/core/frame.h"

namespace ox {

struct Atomic;
struct AtomicGroup;
struct Light;
struct World;
struct WorldSector;

struct CameraWorldData {
    WorldSector** visible;  // in walk order
    std::int32_t capacity;
    std::int32_t count;
    World* world;
    CameraUpdateFunction beginUpdate;  // the camera's own, called by the wrappers
    CameraUpdateFunction endUpdate;
    FramedObjectSync sync;
};

struct AtomicWorldData {
    World* world;
    FramedObjectSync sync;
};

struct GroupWorldData {
    World* world;
    std::uint32_t walkStamp;
};

struct LightWorldData {
    World* world;
    FramedObjectSync sync;
};

// The data's offsets, set by the registrations.
struct WorldObjectOffsets {
    std::int32_t camera = -1;
    std::int32_t atomic = -1;
    std::int32_t group = -1;
    std::int32_t light = -1;
};
extern WorldObjectOffsets worldObjectOffsets;

template <typename Data> Data* WorldDataAt(const void* object, std::int32_t offset)
{
    return reinterpret_cast<Data*>(const_cast<char*>(static_cast<const char*>(object)) + offset);
}

inline CameraWorldData* CameraWorldDataOf(const Camera* camera)
{
    return WorldDataAt<CameraWorldData>(camera, worldObjectOffsets.camera);
}

inline AtomicWorldData* AtomicWorldDataOf(const Atomic* atomic)
{
    return WorldDataAt<AtomicWorldData>(atomic, worldObjectOffsets.atomic);
}

inline GroupWorldData* GroupWorldDataOf(const AtomicGroup* group)
{
    return WorldDataAt<GroupWorldData>(group, worldObjectOffsets.group);
}

inline LightWorldData* LightWorldDataOf(const Light* light)
{
    return WorldDataAt<LightWorldData>(light, worldObjectOffsets.light);
}

// The camera's frame-sync wrapper, which rebuilds its visible-sector list.
Camera* CameraRebuildVisibleSectors(Camera* camera);

}  // namespace ox
