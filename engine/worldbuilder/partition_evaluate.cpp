/*
 * Measures what a plane would do to a sector in one pass over its polygons. Each polygon is
 * classed twice: against the plane itself, for the side counts, crossings and reaches, and against
 * the overlap band around it, for the band counts and the sides its material belongs to. Materials
 * are gathered as one byte of flags each and counted after the pass, so a material used by many
 * polygons counts once. The costs and selectors work from the resulting evaluation.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_parameters.h"

namespace ox {

namespace {

// Vertex classes: bit 0 on or below the plane, bit 1 on or above it, within the tolerance.
constexpr float kPlaneTolerance = 0.001f;
// These bits are ANDed over a polygon's corners, so a bit that survives means that the whole
// polygon lies on that side, and zero means that it crosses.
constexpr std::uint8_t kClassLeft = 0x1;
constexpr std::uint8_t kClassRight = 0x2;
constexpr std::uint8_t kClassBoth = kClassLeft | kClassRight;

constexpr std::uint8_t kMaterialLeft = 0x1;
constexpr std::uint8_t kMaterialRight = 0x2;
constexpr std::uint8_t kMaterialPresent = 0x4;

// Material flags of sectors with few materials live on the stack.
constexpr std::int32_t kStackMaterials = 256;

// For a plane at 5, a corner at 5.0005 gets both bits and one at 5.01 only the right bit. A corner
// on the plane therefore never makes a polygon cross.
std::uint8_t ExactClass(float coordinate, float value)
{
    return static_cast<std::uint8_t>((coordinate <= value + kPlaneTolerance ? kClassLeft : 0) |
                                     (coordinate >= value - kPlaneTolerance ? kClassRight : 0));
}

// With limits 6 and 4, a corner at 5 gets both bits, one at 7 only the right and one at 3 only the
// left.
std::uint8_t BandClass(float coordinate, float upper, float lower)
{
    return static_cast<std::uint8_t>((coordinate <= upper ? kClassLeft : 0) | (coordinate >= lower ? kClassRight : 0));
}

// Adds to the counts, so they must start at zero. A material on both sides counts in left, right
// and both.
void CountMaterials(const std::uint8_t* flags, std::int32_t count, PartitionEvaluation* partition)
{
    for (std::int32_t m = 0; m < count; ++m) {
        const bool left = (flags[m] & kMaterialLeft) != 0;
        const bool right = (flags[m] & kMaterialRight) != 0;
        partition->materialsLeft += left ? 1 : 0;
        partition->materialsRight += right ? 1 : 0;
        partition->materialsBoth += left && right ? 1 : 0;
        partition->materialsPresent += (flags[m] & kMaterialPresent) != 0 ? 1 : 0;
    }
}

}  // namespace

// Moves each limit from the plane towards its box face by the overlap fraction. In a box from 0 to
// 10, a plane at 4 with a fraction of 0.1 gives an upper limit of 4.6 and a lower one of 3.6; a
// fraction of 0 puts both on the plane.
void PartitionBandLimits(const BoundingBox& box, std::int32_t type, float value, float* upper, float* lower)
{
    const float overlap = WorldImportGetCurrentParameters()->overlapFraction;
    *upper = value + (AxisValue(box.sup, type) - value) * overlap;
    *lower = value - (value - AxisValue(box.inf, type)) * overlap;
}

// Takes type and value from the evaluation and overwrites all the rest. False means that the flags
// could not be allocated, and the counts are then zero rather than measured.
bool WorldImportPartitionEvaluate(const BuildSector* sector, PartitionEvaluation* partition)
{
    // Kept aside because the reset below wipes the plane along with old results.
    const std::int32_t type = partition->type;
    const float value = partition->value;
    *partition = PartitionEvaluation{};
    partition->type = type;
    partition->value = value;
    PartitionBandLimits(sector->box, type, value, &partition->upper, &partition->lower);

    const std::int32_t materials = sector->materialCount > 0 ? sector->materialCount : 0;
    std::uint8_t stackFlags[kStackMaterials];
    std::uint8_t* flags = stackFlags;
    if (materials > kStackMaterials) {
        flags = static_cast<std::uint8_t*>(MemoryAlloc(static_cast<std::size_t>(materials), kHintBuilderTemporary));
        if (!flags) {
            return false;
        }
    }
    std::memset(flags, 0, static_cast<std::size_t>(std::max(materials, 1)));

    const WorldImportVertex* vertices = sector->vertices.items;
    BuildSectorForAllPolygons(sector, [&](const PolygonEntry* corners, std::int32_t count, const PolygonEntry& end) {
        // Both bits start set and each corner can only clear them: corners at 3 and 7 against a
        // plane at 5 leave 0, a crossing.
        std::uint8_t exact = kClassBoth;
        std::uint8_t band = kClassBoth;
        float above = 0.0f;
        float below = 0.0f;
        for (std::int32_t i = 0; i < count; ++i) {
            const float coordinate = AxisValue(vertices[corners[i].vertex].position, type);
            const std::uint8_t vertexClass = ExactClass(coordinate, value);
            exact &= vertexClass;
            band &= BandClass(coordinate, partition->upper, partition->lower);
            // Only corners clear of the plane by more than the tolerance add to a reach.
            if (vertexClass == kClassRight) {
                above = std::max(above, coordinate - value);
            } else if (vertexClass == kClassLeft) {
                below = std::max(below, value - coordinate);
            }
        }
        if (exact == kClassLeft) {
            ++partition->left;
        } else if (exact != 0) {
            // Polygons lying in the plane keep both bits and are counted on the right.
            ++partition->right;
        } else {
            ++partition->crossing;
            // A crossing polygon is also counted on the side it reaches further into, ties going
            // left, so left plus right is the number of polygons. For a plane at 5, one spanning 3
            // to 6 goes left and overhangs by 1, which reachAbove records.
            if (above > below) {
                ++partition->right;
                partition->reachBelow = std::max(partition->reachBelow, below);
            } else {
                ++partition->left;
                partition->reachAbove = std::max(partition->reachAbove, above);
            }
        }
        std::uint8_t materialSides = 0;
        if (band == 0) {
            ++partition->bandCrossing;
            materialSides = kMaterialLeft | kMaterialRight;
        } else if (band == kClassLeft || (band == kClassBoth && above < below)) {
            // A polygon wholly within the band goes to the side it reaches further into, but here
            // a tie goes right.
            ++partition->bandLeft;
            materialSides = kMaterialLeft;
        } else {
            ++partition->bandRight;
            materialSides = kMaterialRight;
        }
        // A polygon with a material index out of range stays in the polygon counts and is left out
        // of the material counts.
        if (end.materialIndex >= 0 && end.materialIndex < materials) {
            flags[end.materialIndex] |= materialSides | kMaterialPresent;
        }
    });
    CountMaterials(flags, materials, partition);
    if (flags != stackFlags) {
        MemoryFree(flags);
    }
    return true;
}

bool WorldImportPartitionEvaluatePlane(const BuildSector* sector, std::int32_t type, float value,
                                       PartitionEvaluation* partition)
{
    partition->type = type;
    partition->value = value;
    return WorldImportPartitionEvaluate(sector, partition);
}

}  // namespace ox
