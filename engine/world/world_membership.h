#pragma once
// World membership (the world-object plug-in 0x509): cameras, atomics, atomic groups and lights know
// the world they are in; atomics and local lights are tied to the sectors their spheres overlap
// whenever their frames move, and a camera keeps the list of sectors inside its view frustum,
// rebuilt whenever its frame moves. Objects must leave their world before it is destroyed.

#include <cstdint>

namespace ox {

struct Atomic;
struct AtomicGroup;
struct Camera;
struct Light;
struct World;
struct WorldSector;

// The registrations on the engine, cameras, atomics, groups and lights; false when any failed.
bool WorldObjectExtensionsAttach();

World* WorldAddCamera(World* world, Camera* camera);
// Null when the camera was in no world.
World* WorldRemoveCamera(World* world, Camera* camera);
World* CameraGetWorld(const Camera* camera);

// The ties follow at the next frame synchronisation.
World* WorldAddAtomic(World* world, Atomic* atomic);
// Drops the atomic's device data and ties.
World* WorldRemoveAtomic(World* world, Atomic* atomic);
World* AtomicGetWorld(const Atomic* atomic);

World* WorldAddLight(World* world, Light* light);
World* WorldRemoveLight(World* world, Light* light);
World* LightGetWorld(const Light* light);

World* WorldAddAtomicGroup(World* world, AtomicGroup* group);
// Error 4 of the world objects and null when the group is in no world.
World* WorldRemoveAtomicGroup(World* world, AtomicGroup* group);
World* AtomicGroupGetWorld(const AtomicGroup* group);

using AtomicSectorCallback = WorldSector* (*)(WorldSector* sector, void* data);
using SectorAtomicCallback = Atomic* (*)(Atomic* atomic, void* data);
using SectorLightCallback = Light* (*)(Light* light, void* data);

Atomic* AtomicForAllWorldSectors(Atomic* atomic, AtomicSectorCallback callback, void* data);
// The callback may remove ties, its own among them.
WorldSector* WorldSectorForAllAtomics(WorldSector* sector, SectorAtomicCallback callback, void* data);
WorldSector* WorldSectorForAllTiedAtomics(WorldSector* sector, SectorAtomicCallback callback, void* data);
// The lights tied to the sector, then the global lights of its world.
WorldSector* WorldSectorForAllLights(WorldSector* sector, SectorLightCallback callback, void* data);
// A local light's tied sectors; every sector of its world for a directional or ambient light.
Light* LightForAllWorldSectors(Light* light, AtomicSectorCallback callback, void* data);

Camera* CameraForAllSectorsInFrustum(Camera* camera, AtomicSectorCallback callback, void* data);
// Each group with an atomic in the frustum once per walk, through the group's render callback.
Camera* CameraForAllAtomicGroupsInFrustum(Camera* camera, void* data);
Camera* CameraForAllAtomicsInFrustum(Camera* camera, SectorAtomicCallback callback, void* data);

// The camera's visible sectors in walk order, and their count.
WorldSector* const* CameraVisibleSectors(const Camera* camera, std::int32_t* count);

}  // namespace ox
