#pragma once
// The steps of a world build over the working tree: partitioning a sector recursively, splitting a
// sector by a plane, repairing the T-junctions that splits leave between neighbouring leaves, and
// converting the tree into world sectors. Each step owns what it is given: a sector handed to the
// partition ends up in the tree or freed.

#include <cstdint>

#include "engine/worldbuilder/build_sector.h"

namespace ox {

struct SectorNode;
struct World;

// The deepest tree the builder makes; a deeper partition fails with kErrorBuilderTooDeep.
constexpr std::int32_t kBuildMostDepth = 64;

// Partitions the sector at that depth into *slot; false, with everything freed and *slot null, on
// failure or abort.
bool BuildPartitionSector(BuildSector* sector, std::int32_t depth, BuildNode** slot);

// Splits the sector by the plane into two new sectors; the parent is left as it was, except for
// the split vertices it gains. False with {0x181, out of memory} when memory runs out.
bool BuildSplitSector(BuildSector* parent, std::int32_t type, float value, BuildSector** left, BuildSector** right);

// One repair pass over the tree; *changed tells whether it inserted a vertex or split a leaf again.
// False when a leaf that had to be split again could not be.
bool BuildRepairTJunctions(BuildNode** root, bool* changed);

// The world sectors and plane sectors of the tree, or null with the error recorded and everything
// it made freed.
SectorNode* BuildConvertTree(BuildNode* root, World* world);
// Frees a converted tree that no world holds.
void BuildDestroyConvertedTree(SectorNode* root);

}  // namespace ox
