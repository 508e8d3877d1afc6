/*
 * Proposes axis-aligned planes for a sector one call at a time and picks the cheapest of those a
 * generator gives. The search calls its generator with a rising counter, evaluates each plane it
 * accepts and passes it to the cost function. Except for the mid-plane generator, which works from
 * the counter alone, the generators keep their place in one shared cursor, so a search must start
 * at counter 0 and finish before another begins. The cursor's arrays keep their memory between
 * searches until the reset frees them.
 */
#include "engine/worldbuilder/partition_candidates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/memory.h"
#include "engine/worldbuilder/partition_costs.h"
#include "engine/worldbuilder/saturating_cast.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

constexpr float kFlatStep = 0.00001f;
constexpr float kSameCoordinate = 0.0001f;

// Where each generator stands between its calls; a call with counter 0 starts it again.
struct CandidateCursor {
    // An index into kPlaneTypes, not a plane type itself.
    std::int32_t axis;
    std::int32_t at;
    std::int32_t end;
    float scale;
    std::int64_t lastQuantised;
    bool haveLast;
    float weight;  // of the preferred box whose face was given last
    GrowArray<float> coordinates;
    GrowArray<BoundingBox> materialBoxes;
};

CandidateCursor cursor{};

void Fill(PartitionEvaluation* partition, std::int32_t axis, float value)
{
    partition->type = kPlaneTypes[axis];
    partition->value = value;
}

bool Overlaps(const BoundingBox& a, const BoundingBox& b)
{
    return a.sup.x >= b.inf.x && a.inf.x <= b.sup.x && a.sup.y >= b.inf.y && a.inf.y <= b.sup.y && a.sup.z >= b.inf.z &&
           a.inf.z <= b.sup.z;
}

// Sorts the vertex coordinates of the axis and sets the 40 % to 60 % walk over them.
bool BeginMedianAxis(const BuildSector* sector, std::int32_t candidates)
{
    GrowArray<float>& coordinates = cursor.coordinates;
    coordinates.count = 0;
    if (!GrowArrayReserve(&coordinates, sector->vertices.count, kHintBuilderTemporary)) {
        return false;
    }
    for (std::int32_t i = 0; i < sector->vertices.count; ++i) {
        coordinates.items[coordinates.count++] =
            AxisValue(sector->vertices.items[i].position, kPlaneTypes[cursor.axis]);
    }
    std::sort(coordinates.items, coordinates.items + coordinates.count);
    // With 10 vertices the walk covers sorted positions 4 to 6, the end included; the end stays
    // below the count because 60 % is rounded down. The product is taken in 64 bits so that a
    // large count cannot overflow.
    cursor.at = static_cast<std::int32_t>(std::int64_t{coordinates.count} * 40 / 100);
    cursor.end = static_cast<std::int32_t>(std::int64_t{coordinates.count} * 60 / 100);
    const float span = coordinates.count > 0 ? coordinates.items[cursor.end] - coordinates.items[cursor.at] : 0.0f;
    // When the walk's first and last coordinates are equal the scale is zero, which gives each
    // coordinate the same quantised value, so the axis yields one plane.
    cursor.scale = span > 0.0f ? static_cast<float>(candidates) / span : 0.0f;
    cursor.haveLast = false;
    return true;
}

}  // namespace

int PartitionCandidatesMedian(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void* data,
                              std::int32_t counter)
{
    const std::int32_t candidates = data ? *static_cast<const std::int32_t*>(data) : 20;
    if (counter == 0) {
        // An end before the start makes the loop below move to axis 0 and sort it first.
        cursor.axis = -1;
        cursor.at = 0;
        cursor.end = -1;
    }
    while (true) {
        while (cursor.at > cursor.end) {
            if (++cursor.axis > 2 || sector->vertices.count == 0 || !BeginMedianAxis(sector, candidates)) {
                cursor.axis = 3;
                return 0;
            }
        }
        const float coordinate = cursor.coordinates.items[cursor.at++];
        const auto quantised = SaturatingCast<std::int64_t>(cursor.scale * coordinate);
        // The coordinates are sorted, so comparing with the last one given is enough to thin out
        // close ones: 20 candidates over a span of 10 give a scale of 2, or cells about 0.5 wide.
        if (cursor.haveLast && quantised == cursor.lastQuantised) {
            continue;
        }
        cursor.lastQuantised = quantised;
        cursor.haveLast = true;
        Fill(partition, cursor.axis, coordinate);
        return 1;
    }
}

int PartitionCandidatesMidPlanes(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*,
                                 std::int32_t counter)
{
    if (counter > 2) {
        return 0;
    }
    // The counter itself picks the axis; a sector from -4 to 10 on it gives the plane at 3.
    const std::int32_t type = kPlaneTypes[counter];
    Fill(partition, counter, (AxisValue(sector->box.sup, type) + AxisValue(sector->box.inf, type)) * 0.5f);
    return 1;
}

int PartitionCandidatesPreferredBoxes(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*,
                                      std::int32_t counter)
{
    const BoxList* boxes = WorldImportPartitionTable().preferredBoxes;
    if (counter == 0) {
        cursor.at = 0;
    }
    // Six faces a box, walked as box * 6 + axis * 2 + face.
    for (; boxes && cursor.at < boxes->count * 6; ++cursor.at) {
        // Position 9, for example, is box 1, axis 1 and, being odd, the inf face.
        const WeightedBox& box = boxes->boxes[cursor.at / 6];
        const std::int32_t axis = cursor.at % 6 / 2;
        const std::int32_t type = kPlaneTypes[axis];
        const float value = cursor.at % 2 == 0 ? AxisValue(box.box.sup, type) : AxisValue(box.box.inf, type);
        float upper = 0.0f;
        float lower = 0.0f;
        PartitionBandLimits(sector->box, type, value, &upper, &lower);
        // With an overlap of 0.1 in a sector from 0 to 10, a face at 4 has the band 3.6 to 4.6 and
        // is given; one at 10 has an upper limit of 10 and is not.
        if (Overlaps(box.box, sector->box) && BoxExtent(box.box, type) > 0.0f &&
            lower > AxisValue(sector->box.inf, type) && upper < AxisValue(sector->box.sup, type)) {
            // Returning skips the loop's own increment; without this one the same face would come
            // again.
            ++cursor.at;
            cursor.weight = box.weight;
            Fill(partition, axis, value);
            return 1;
        }
    }
    return 0;
}

// During a search this belongs to the plane being scored, since the cost function runs before the
// generator is asked for another.
float PartitionCandidatesPreferredWeight()
{
    return cursor.weight;
}

int PartitionCandidatesHeights(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void* data,
                               std::int32_t counter)
{
    const auto* band = static_cast<const HeightBand*>(data);
    if (counter == 0) {
        cursor.at = 0;
    }
    for (; cursor.at < sector->vertices.count; ++cursor.at) {
        const Vector3& position = sector->vertices.items[cursor.at].position;
        // Vertices are chosen by y even when the plane is on another axis: with a band from 0 to 3
        // whose type is x, a vertex at (7, 2, 1) gives x = 7.
        if (position.y >= band->lowest && position.y < band->highest) {
            ++cursor.at;
            partition->type = band->type;
            partition->value = AxisValue(position, band->type);
            return 1;
        }
    }
    return 0;
}

int PartitionCandidatesAxisPolygons(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*,
                                    std::int32_t counter)
{
    if (counter == 0) {
        cursor.axis = 0;
        cursor.at = 0;
    }
    const PolygonEntry* entries = sector->entries.items;
    const WorldImportVertex* vertices = sector->vertices.items;
    // The cursor stands on the first entry of the next polygon to look at.
    for (; cursor.axis < 3; ++cursor.axis, cursor.at = 0) {
        const std::int32_t type = kPlaneTypes[cursor.axis];
        while (cursor.at < sector->entries.count) {
            const std::int32_t first = cursor.at;
            std::int32_t end = first;
            // Each polygon must be closed by an end entry, which is what stops this walk.
            while (entries[end].vertex != kPolygonEnd) {
                ++end;
            }
            // Moved past the end entry before the tests, so a polygon passed over or given is not
            // looked at again on this axis.
            cursor.at = end + 1;
            if (end - first < 3) {
                continue;
            }
            const float a = AxisValue(vertices[entries[first].vertex].position, type);
            const float b = AxisValue(vertices[entries[first + 1].vertex].position, type);
            const float c = AxisValue(vertices[entries[first + 2].vertex].position, type);
            // Only the first three corners are tested, the second and third against the first,
            // whose coordinate becomes the plane.
            if (std::fabs(a - b) <= kSameCoordinate && std::fabs(a - c) <= kSameCoordinate) {
                Fill(partition, cursor.axis, a);
                return 1;
            }
        }
    }
    return 0;
}

int PartitionCandidatesGrid(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void* data,
                            std::int32_t counter)
{
    const std::int32_t divisions = data ? *static_cast<const std::int32_t*>(data) : 1;
    if (counter == 0) {
        cursor.axis = 0;
        cursor.at = 1;
    }
    for (; cursor.axis < 3 && divisions > 0; ++cursor.axis, cursor.at = 1) {
        const std::int32_t type = kPlaneTypes[cursor.axis];
        const float step = BoxExtent(sector->box, type) / static_cast<float>(divisions);
        if (step <= kFlatStep) {
            continue;
        }
        // Four divisions of 0 to 8 give 2, 4 and 6; 8 is not below the largest coordinate, so the
        // loop goes on to the next axis.
        const float value = AxisValue(sector->box.inf, type) + step * static_cast<float>(cursor.at);
        if (value < AxisValue(sector->box.sup, type)) {
            ++cursor.at;
            Fill(partition, cursor.axis, value);
            return 1;
        }
    }
    return 0;
}

int PartitionCandidatesMaterialBoxes(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*,
                                     std::int32_t counter)
{
    GrowArray<BoundingBox>& boxes = cursor.materialBoxes;
    if (counter == 0) {
        cursor.at = 0;
        // Emptied before reserving, so that a failed reserve leaves no boxes of an earlier sector
        // for later calls to walk.
        boxes.count = 0;
        const std::int32_t materials = std::max(sector->materialCount, 0);
        if (!GrowArrayReserve(&boxes, materials, kHintBuilderTemporary)) {
            return 0;
        }
        // Starting inverted lets the first point set both sides; a box still inverted afterwards
        // marks a material without polygons and is passed over below.
        const BoundingBox empty{Vector3{-kNoPlane, -kNoPlane, -kNoPlane}, Vector3{kNoPlane, kNoPlane, kNoPlane}};
        std::fill(boxes.items, boxes.items + materials, empty);
        boxes.count = materials;
        BuildSectorForAllPolygons(sector,
                                  [&](const PolygonEntry* corners, std::int32_t count, const PolygonEntry& end) {
                                      if (end.materialIndex < 0 || end.materialIndex >= materials) {
                                          return;
                                      }
                                      for (std::int32_t i = 0; i < count; ++i) {
                                          BoundingBoxAddPoint(&boxes.items[end.materialIndex],
                                                              &sector->vertices.items[corners[i].vertex].position);
                                      }
                                  });
    }
    for (; cursor.at < boxes.count * 6; ++cursor.at) {
        const BoundingBox& box = boxes.items[cursor.at / 6];
        if (box.sup.x < box.inf.x) {
            continue;
        }
        const std::int32_t axis = cursor.at % 6 / 2;
        const std::int32_t type = kPlaneTypes[axis];
        const float value = cursor.at % 2 == 0 ? AxisValue(box.sup, type) : AxisValue(box.inf, type);
        ++cursor.at;
        Fill(partition, axis, value);
        return 1;
    }
    return 0;
}

void PartitionCandidatesReset()
{
    // The arrays are freed before the cursor is overwritten, which would otherwise lose their
    // addresses.
    GrowArrayFree(&cursor.coordinates);
    GrowArrayFree(&cursor.materialBoxes);
    cursor = CandidateCursor{};
}

float PartitionBestCandidate(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* best,
                             const CandidateSearch& search)
{
    float bestCost = kNoPlane;
    PartitionEvaluation candidate{};
    // The counter rises for passed-over candidates too; if it stayed at 0 the generator would
    // start again and give the same plane forever.
    for (std::int32_t counter = 0; search.generator(sector, depth, &candidate, search.generatorData, counter) != 0;
         ++counter) {
        if (search.respectAvoidBoxes && PartitionCutsAvoidBox(sector, candidate.type, candidate.value)) {
            continue;
        }
        if (!WorldImportPartitionEvaluate(sector, &candidate)) {
            // Without working memory the search ends early, and the best plane found so far still
            // stands.
            break;
        }
        const float cost = search.cost(sector, depth, &candidate, search.costData);
        // Only a strictly lower cost is stored, so best is left untouched when kNoPlane is
        // returned.
        if (cost < bestCost) {
            bestCost = cost;
            *best = candidate;
        }
    }
    return bestCost;
}

}  // namespace ox
