/*
 * Turns one candidate plane in a sector into a single number that a search can minimise, so gains
 * such as a long axis or much coplanar area are returned negated. The costs built on crossings,
 * side counts, materials and reaches read what WorldImportPartitionEvaluate left in the
 * evaluation, so that call has to come first. The geometric ones need only the plane's type and
 * value and the sector, and the avoid-box and balance costs also read the global import settings.
 * Nothing here changes the sector or the evaluation.
 */
#include "engine/worldbuilder/partition_costs.h"

#include <algorithm>
#include <cmath>

#include "engine/worldbuilder/world_import_parameters.h"

namespace ox {

namespace {

constexpr float kOnPlane = 0.0001f;
constexpr float kAtBoxFace = 0.001f;

// Maps two amounts to 0 when equal and 1 when one of them is zero: 30 and 10 give (0.75 - 0.5) * 2
// = 0.5. Two zeros answer 1, the worst balance, instead of dividing by zero. A negative amount,
// from a plane outside the box, pushes the result above 1.
float Balance(float a, float b)
{
    const float sum = a + b;
    return sum > 0.0f ? (std::max(a, b) / sum - 0.5f) * 2.0f : 1.0f;
}

float LongestExtent(const BoundingBox& box)
{
    return std::max({BoxExtent(box, kPlaneX), BoxExtent(box, kPlaneY), BoxExtent(box, kPlaneZ)});
}

float Diagonal(const BoundingBox& box)
{
    const float x = BoxExtent(box, kPlaneX);
    const float y = BoxExtent(box, kPlaneY);
    const float z = BoxExtent(box, kPlaneZ);
    return std::sqrt(x * x + y * y + z * z);
}

float Distance(const Vector3& a, const Vector3& b)
{
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Area from the side lengths alone: sides 3, 4 and 5 give s = 6 and the root of 6 * 3 * 2 * 1 =
// 36, which is 6. Rounding can make the product slightly negative for a sliver, so that case
// answers 0 rather than NaN.
float HeronArea(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const float ab = Distance(a, b);
    const float bc = Distance(b, c);
    const float ca = Distance(c, a);
    const float s = (ab + bc + ca) * 0.5f;
    const float squared = s * (s - ab) * (s - bc) * (s - ca);
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

// The area of the polygons whose first three corners lie on the plane.
float CoplanarArea(const BuildSector* sector, const PartitionEvaluation& partition)
{
    const WorldImportVertex* vertices = sector->vertices.items;
    float area = 0.0f;
    BuildSectorForAllPolygons(sector, [&](const PolygonEntry* corners, std::int32_t count, const PolygonEntry&) {
        if (count < 3) {
            return;
        }
        // Three corners that are not in line fix a polygon's plane, so later corners are not
        // tested. The return leaves only the lambda and skips this one polygon.
        for (std::int32_t i = 0; i < 3; ++i) {
            if (std::fabs(AxisValue(vertices[corners[i].vertex].position, partition.type) - partition.value) >
                kOnPlane) {
                return;
            }
        }
        // Sums a fan of triangles around corner 0, which gives the exact area for convex polygons.
        for (std::int32_t i = 2; i < count; ++i) {
            area += HeronArea(vertices[corners[0].vertex].position, vertices[corners[i - 1].vertex].position,
                              vertices[corners[i].vertex].position);
        }
    });
    return area;
}

// The area of the sector box's section across the plane's axis.
float CrossSection(const BoundingBox& box, std::int32_t type)
{
    float area = 1.0f;
    for (const std::int32_t other : kPlaneTypes) {
        if (other != type) {
            area *= BoxExtent(box, other);
        }
    }
    return area;
}

// Shared faces count as contained, so a box equal to the sector contains it.
bool ContainsSector(const BoundingBox& box, const BoundingBox& sector)
{
    return box.sup.x >= sector.sup.x && box.sup.y >= sector.sup.y && box.sup.z >= sector.sup.z &&
           box.inf.x <= sector.inf.x && box.inf.y <= sector.inf.y && box.inf.z <= sector.inf.z;
}

// A plane flush with a face of the box does not cut it, while on the other two axes merely
// touching the sector is enough to count as overlap.
bool Cuts(const BoundingBox& box, const BoundingBox& sector, std::int32_t type, float value)
{
    if (!(value > AxisValue(box.inf, type) && value < AxisValue(box.sup, type))) {
        return false;
    }
    for (const std::int32_t other : kPlaneTypes) {
        if (other != type && (AxisValue(box.sup, other) < AxisValue(sector.inf, other) ||
                              AxisValue(box.inf, other) > AxisValue(sector.sup, other))) {
            return false;
        }
    }
    return true;
}

}  // namespace

float PartitionCostCrossing(BuildSector*, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    return static_cast<float>(partition->crossing);
}

float PartitionCostPositionBalance(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    return Balance(partition->value - AxisValue(sector->box.inf, partition->type),
                   AxisValue(sector->box.sup, partition->type) - partition->value);
}

float PartitionCostCountBalance(BuildSector*, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    return Balance(static_cast<float>(partition->left), static_cast<float>(partition->right));
}

float PartitionCostDiagonalRatio(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    const float extent = BoxExtent(sector->box, partition->type);
    // A cube gives about 1.73 and a longer axis gives less, so long axes win. An axis without
    // extent would divide by zero and is ruled out.
    return extent > 0.0f ? Diagonal(sector->box) / extent : kNoPlane;
}

float PartitionCostExtent(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    return -BoxExtent(sector->box, partition->type);
}

float PartitionCostCoplanarArea(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    return -CoplanarArea(sector, *partition);
}

float PartitionCostCoplanarRatio(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data)
{
    // A balance above 0.9 means that the larger part exceeds 95% of the extent, so the plane lies
    // within 5% of a face.
    if (PartitionCostPositionBalance(sector, depth, partition, nullptr) > 0.9f) {
        return kNoPlane;
    }
    const float divisor = data ? *static_cast<const float*>(data) : 1.0f;
    return PartitionCostCoplanarArea(sector, depth, partition, nullptr) / divisor;
}

float PartitionCostCompound(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    const float extent = BoxExtent(sector->box, partition->type);
    const float diagonal = Diagonal(sector->box);
    // A balance above 0.75 puts the plane within an eighth of the extent from a face. A box
    // without any size has balance 1 and leaves here too, so the diagonal is not zero in the
    // division below.
    if (PartitionCostPositionBalance(sector, depth, partition, nullptr) > 0.75f || diagonal > 10.0f * extent) {
        return kNoPlane;
    }
    const float crossingShare =
        sector->polygonCount > 0 ? static_cast<float>(partition->crossing) / sector->polygonCount : 0.0f;
    const float section = CrossSection(sector->box, partition->type);
    const float coplanar = section > 0.0f ? 2.0f * CoplanarArea(sector, *partition) / section : 0.0f;
    // With 10 of 100 polygons crossing, coplanar area of a quarter of the section and an extent of
    // half the diagonal, the cost is 0.1 - 0.5 - 0.5 = -0.9.
    return crossingShare - coplanar - extent / diagonal;
}

float PartitionCostSharedMaterials(BuildSector*, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    return static_cast<float>(partition->materialsBoth);
}

float PartitionCostMaterialDifference(BuildSector*, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    return static_cast<float>(std::abs(partition->materialsLeft - partition->materialsRight));
}

float PartitionCostMaterialBalance(BuildSector*, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    // The materials found only on the right, and below those only on the left. The result equals
    // minus twice the smaller of the two: 4 and 3 give 1 - 7 = -6, so planes that separate many
    // materials on both sides win.
    const std::int32_t notLeft = partition->materialsPresent - partition->materialsLeft;
    const std::int32_t notRight = partition->materialsPresent - partition->materialsRight;
    return static_cast<float>(std::abs(notLeft - notRight) - (notLeft + notRight));
}

float PartitionCostAvoidBoxes(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void* data)
{
    const BoxList* boxes = WorldImportPartitionTable().avoidBoxes;
    float cost = 0.0f;
    for (std::int32_t i = 0; boxes && i < boxes->count; ++i) {
        const WeightedBox& box = boxes->boxes[i];
        // A box around the whole sector would be cut by planes all through it and could not tell
        // them apart.
        if (ContainsSector(box.box, sector->box) || !Cuts(box.box, sector->box, partition->type, partition->value)) {
            continue;
        }
        // Without a weight the first cut settles the answer, so the remaining boxes are not looked
        // at.
        if (!data) {
            return kNoPlane;
        }
        // A weight of 0.5 with cut boxes of weight 2 and 3 adds up to 2.5.
        cost += *static_cast<const float*>(data) * box.weight;
    }
    return cost;
}

bool PartitionCutsAvoidBox(BuildSector* sector, std::int32_t type, float value)
{
    // Type and value are all that the avoid-box cost reads from an evaluation, so no polygon has
    // to be counted first. Null data makes the answer either kNoPlane or 0.
    PartitionEvaluation plane{};
    plane.type = type;
    plane.value = value;
    return PartitionCostAvoidBoxes(sector, nullptr, &plane, nullptr) == kNoPlane;
}

float PartitionCostBalance(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    if (partition->materialsLeft == 0 || partition->materialsRight == 0) {
        return kNoPlane;
    }
    const float lowest = AxisValue(sector->box.inf, partition->type);
    const float highest = AxisValue(sector->box.sup, partition->type);
    // Besides refusing slivers, this guarantees a positive extent for the divisions below.
    if (partition->value - lowest <= kAtBoxFace || highest - partition->value <= kAtBoxFace) {
        return kNoPlane;
    }
    const float extent = highest - lowest;
    const float share = extent / LongestExtent(sector->box);
    // Short axes are penalised because the cost is divided by f: a share of 0.3 of the longest
    // extent gives 0.7, a share of 0.6 gives 0.9, and anything above gives 1.
    const float f = share > 0.6f ? 1.0f : 0.5f + share * 0.4f / 0.6f;
    const float most = static_cast<float>(std::max(WorldImportGetCurrentParameters()->mostPolygons, 1));
    // The least number of sectors at the polygon limit that each side needs: 250 polygons with a
    // limit of 100 give 3.
    const float r = std::ceil(partition->left / most);
    const float t = std::ceil(partition->right / most);
    // Two crossings, three materials, one sector and 50 polygons weigh 512 + 300 + 400 + 50 =
    // 1262. Polygons of the left side that hang over the plane by a tenth of the extent raise that
    // by a tenth.
    const float u = (256.0f * partition->crossing + 100.0f * partition->materialsLeft + 400.0f * r + partition->left) *
                    (partition->reachAbove / extent + 1.0f);
    const float v =
        (256.0f * partition->crossing + 100.0f * partition->materialsRight + 400.0f * t + partition->right) *
        (partition->reachBelow / extent + 1.0f);
    // The sum in brackets is twice the larger of u and v, so the heavier side alone decides the
    // cost.
    const float cost = (std::fabs(u - v) + u + v) / f;
    // Halves the cost when each side already fits in one sector. A side without polygons gives 0
    // here and earns no discount.
    return r == 1.0f && t == 1.0f ? cost * 0.5f : cost;
}

}  // namespace ox
