#pragma once
// The protocol between the world builder and its partition strategies. At every sector the builder
// asks the terminator whether the sector may stay a leaf and the plane selector for an axis-aligned
// plane with a cost: lower is better, negative costs are allowed and kNoPlane means none. The
// partition table, one per process, holds the avoid and preferred boxes, the selector, the
// terminator and their data. Every strategy evaluates its candidate planes with
// WorldImportPartitionEvaluate, which reads the current build parameters.

#include <cfloat>
#include <cstdint>

#include "engine/worldbuilder/box_list.h"
#include "engine/worldbuilder/build_sector.h"

namespace ox {

// The cost of no plane.
constexpr float kNoPlane = FLT_MAX;

struct PartitionDepth {
    std::int32_t depth;  // 1 at the root
};

// What a plane does to a sector's polygons, exactly and against the band around it.
struct PartitionEvaluation {
    std::int32_t type;  // kPlaneX, kPlaneY or kPlaneZ
    float value;
    float upper;  // band limits: value + (largest - value) * overlap
    float lower;  // and value - (value - smallest) * overlap
    std::int32_t crossing;
    std::int32_t left;   // crossing ones reaching further above than below left out
    std::int32_t right;  // in the plane and crossing ones reaching further above than below put in
    std::int32_t bandCrossing;
    std::int32_t bandLeft;
    std::int32_t bandRight;
    std::int32_t materialsLeft;  // by the band test
    std::int32_t materialsRight;
    std::int32_t materialsBoth;
    std::int32_t materialsPresent;
    float reachAbove;  // greatest distance above the plane of a crossing polygon counted left
    float reachBelow;  // greatest distance below of a crossing polygon counted right
};

using PartitionSelector = float (*)(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                    void* data);
// Non-zero lets the sector stay a leaf.
using PartitionTerminator = int (*)(BuildSector* sector, PartitionDepth* depth, void* data);
// Fills the next candidate plane and returns 1, or returns 0 when there are no more; the counter is
// 0 on the first call and counts the candidates given.
using PartitionCandidates = int (*)(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                    void* data, std::int32_t counter);
// The cost of an evaluated plane.
using PartitionCost = float (*)(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);

enum PartitionTableSlot : std::int32_t {
    kPartitionAvoidBoxes = 0,
    kPartitionPreferredBoxes = 1,
    kPartitionSelector = 2,
    kPartitionSelectorData = 3,
    kPartitionTerminator = 4,
    kPartitionTerminatorData = 5,
};

struct PartitionTable {
    BoxList* avoidBoxes;
    BoxList* preferredBoxes;
    PartitionSelector selector;
    void* selectorData;
    PartitionTerminator terminator;
    void* terminatorData;
};

PartitionTable& WorldImportPartitionTable();
// A slot by index, function slots as untyped addresses; null for an index outside the table.
void* WorldImportGetPartitionTable(std::int32_t slot);
void WorldImportSetPartitionTable(std::int32_t slot, void* value);

void WorldImportSetPartitionCallbacks(PartitionSelector selector, PartitionTerminator terminator);
void* WorldImportSetPartitionData(void* selectorData, void* terminatorData);

constexpr std::int32_t kPartitionModePlan = 1;
// Mode 1 replays the partition plan given as data; any other mode installs the default selector
// with that data and the default terminator. False when the plan cannot be listed.
bool WorldImportSetPartitionMode(std::int32_t mode, void* data);

// Fills the rest of a partition whose type and value are set; false when its working memory cannot
// be had.
bool WorldImportPartitionEvaluate(const BuildSector* sector, PartitionEvaluation* partition);
// A partition of that plane, evaluated; false as above.
bool WorldImportPartitionEvaluatePlane(const BuildSector* sector, std::int32_t type, float value,
                                       PartitionEvaluation* partition);

// After a build: frees the material-region boxes and, while the plan is replayed, the plan's list;
// the candidate generators' iteration state goes too.
void WorldImportPartitionCleanup();

// The band limits of a plane in a box, with the current overlap fraction.
void PartitionBandLimits(const BoundingBox& box, std::int32_t type, float value, float* upper, float* lower);

}  // namespace ox
