#pragma once
// The dynamic-part words (plug-in 0x50f on geometry and world sectors): the parts of an owner that
// change at run time, with the lock bits' meaning, and the tangent request; and the list of every
// geometry that has a vertex buffer of its own, whose contents a device reset loses.

#include <cstdint>

namespace ox {

struct Geometry;
struct WorldSector;

// The word's registrations on geometry and world sectors; false when either failed.
bool DynamicPartsAttach();

Geometry* GeometrySetDynamicParts(Geometry* geometry, std::uint32_t word);
std::uint32_t GeometryGetDynamicParts(const Geometry* geometry);
WorldSector* WorldSectorSetDynamicParts(WorldSector* sector, std::uint32_t word);
std::uint32_t WorldSectorGetDynamicParts(const WorldSector* sector);

// At the head unless the geometry is already listed; false when no node could be had.
bool DynamicGeometryListAdd(Geometry* geometry);
// Unlinks the geometry's first node.
void DynamicGeometryListRemove(Geometry* geometry);
bool DynamicGeometryListContains(const Geometry* geometry);
void DynamicGeometryListForAll(void (*callback)(Geometry* geometry));
// Empties the list and destroys its free list, made again on the next use.
void DynamicGeometryListDestroy();

}  // namespace ox
