/*
 * Closes T-junctions in a built tree: where a split put a vertex on an edge, a polygon in another
 * leaf may still run straight past that point. The walk visits the leaves from left to right,
 * picks the recorded split vertices near each leaf's box and inserts those that lie on its
 * polygons' edges. A leaf that then breaks the enforced limits goes back through
 * BuildPartitionSector, which can record further split vertices. Leaves visited earlier in the
 * pass are not tested against those, and the changed flag tells the caller that the tree was
 * altered.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/core/error.h"
#include "engine/worldbuilder/build_tree.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_parameters.h"
#include "engine/worldbuilder/world_import_progress.h"
#include "engine/worldbuilder/world_import_user_data.h"

namespace ox {

namespace {

constexpr float kRepairTolerance = 1.0f / 1024.0f;

bool Differs(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) > kRepairTolerance || std::fabs(a.y - b.y) > kRepairTolerance ||
           std::fabs(a.z - b.z) > kRepairTolerance;
}

// The margin keeps a split vertex that lies on a face of the box, or off it by rounding, among the
// candidates.
bool NearBox(const BoundingBox& box, const Vector3& p)
{
    return p.x >= box.inf.x - kRepairTolerance && p.x <= box.sup.x + kRepairTolerance &&
           p.y >= box.inf.y - kRepairTolerance && p.y <= box.sup.y + kRepairTolerance &&
           p.z >= box.inf.z - kRepairTolerance && p.z <= box.sup.z + kRepairTolerance;
}

Vector3 Minus(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

float Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Where on the edge from a to b the split vertex lies, as its distance from a; negative when the
// vertex is no T-junction of that edge.
float JunctionDistance(const Vector3& a, const Vector3& b, const SplitVertex& split)
{
    const float ca = AxisValue(a, split.planeType);
    const float cb = AxisValue(b, split.planeType);
    // The split vertex belongs to its plane, so an edge can pass through it only with its ends
    // strictly on opposite sides. Edges that lie in the plane or merely end on it are dropped here
    // too.
    const bool opposite = (ca < split.value && cb > split.value) || (ca > split.value && cb < split.value);
    if (!opposite || !Differs(a, b) || !Differs(split.position, a)) {
        return -1.0f;
    }
    const Vector3 edge = Minus(b, a);
    const Vector3 toSplit = Minus(split.position, a);
    const float length = Length(edge);
    const float distance = Length(toSplit);
    // The vertex must fall strictly between the ends; this also keeps the divisions below away
    // from zero.
    if (!(distance > 0.0f && distance < length)) {
        return -1.0f;
    }
    // Compares the unit directions from a. On an edge from (0,0,0) to (10,0,0), a split vertex at
    // (4,0,0) shows no difference and returns 4, while one at (4,0.01,0) differs by about 0.0025
    // in y, more than 1/1024, and is no junction.
    const Vector3 along = Minus(Vector3{edge.x / length, edge.y / length, edge.z / length},
                                Vector3{toSplit.x / distance, toSplit.y / distance, toSplit.z / distance});
    if (std::fabs(along.x) > kRepairTolerance || std::fabs(along.y) > kRepairTolerance ||
        std::fabs(along.z) > kRepairTolerance) {
        return -1.0f;
    }
    return distance;
}

struct Junction {
    float distance;
    std::int32_t split;
};

// Rewrites the leaf's polygons with the split vertices inserted into their edges; false when memory
// runs out (the leaf then keeps a consistent state: its entries are swapped in only when complete).
bool InsertJunctions(BuildSector* leaf, const GrowArray<std::int32_t>& candidates, bool* inserted)
{
    const GrowArray<SplitVertex>& splits = WorldImportState().splitVertices;
    const std::int32_t sets = WorldImportSetsInUse(WorldImportGetCurrentParameters());
    GrowArray<PolygonEntry> rewritten;
    GrowArray<Junction> found;
    // Vertices already made in this leaf, so that two polygons sharing an edge also share the
    // inserted vertex.
    std::unordered_map<std::uint64_t, std::int32_t> made;
    bool ok = GrowArrayReserve(&rewritten, leaf->entries.count, kHintBuilderRecord);
    std::int32_t first = 0;
    for (std::int32_t i = 0; ok && i < leaf->entries.count; ++i) {
        const PolygonEntry entry = leaf->entries.items[i];
        if (entry.vertex == kPolygonEnd) {
            ok = GrowArrayAppend(&rewritten, kHintBuilderRecord) != nullptr;
            if (ok) {
                // For now the old and the new array point to the same user data. Only one of them
                // survives, and the other is freed as a bare array.
                rewritten.items[rewritten.count - 1] = entry;
            }
            first = i + 1;
            continue;
        }
        // Each run ends in a closing entry, so i + 1 stays in range. The last corner's edge wraps
        // round to the polygon's first corner.
        const std::int32_t next = leaf->entries.items[i + 1].vertex == kPolygonEnd ? leaf->entries.items[first].vertex
                                                                                   : leaf->entries.items[i + 1].vertex;
        PolygonEntry* corner = GrowArrayAppend(&rewritten, kHintBuilderRecord);
        ok = corner != nullptr;
        if (!ok) {
            break;
        }
        corner->vertex = entry.vertex;
        found.count = 0;
        for (std::int32_t c = 0; ok && c < candidates.count; ++c) {
            const float distance =
                JunctionDistance(leaf->vertices.items[entry.vertex].position, leaf->vertices.items[next].position,
                                 splits.items[candidates.items[c]]);
            if (distance > 0.0f) {
                Junction* junction = GrowArrayAppend(&found, kHintBuilderTemporary);
                ok = junction != nullptr;
                if (ok) {
                    *junction = Junction{distance, candidates.items[c]};
                }
            }
        }
        // Junctions must follow the walking direction: found at distances 5 and 2 on the edge from
        // corner 7 to corner 9, they have to come out as 7, the one at 2, the one at 5, then 9, or
        // the outline would fold back on itself.
        std::sort(found.items, found.items + found.count,
                  [](const Junction& a, const Junction& b) { return a.distance < b.distance; });
        for (std::int32_t j = 0; ok && j < found.count; ++j) {
            // The smaller index comes first, so an edge walked from either end gives the same key.
            const std::int32_t low = std::min(entry.vertex, next);
            const std::uint64_t key = (static_cast<std::uint64_t>(low) << 40) ^
                                      (static_cast<std::uint64_t>(std::max(entry.vertex, next)) << 20) ^
                                      static_cast<std::uint64_t>(found.items[j].split);
            auto at = made.find(key);
            std::int32_t index = 0;
            if (at != made.end()) {
                index = at->second;
            } else {
                const WorldImportVertex& a = leaf->vertices.items[entry.vertex];
                const WorldImportVertex& b = leaf->vertices.items[next];
                const float t = found.items[j].distance / Length(Minus(b.position, a.position));
                // Interpolated before the append below, which can move the vertex array and leave
                // a and b dangling. A distance of 4 on an edge of length 10 gives t = 0.4.
                const WorldImportVertex vertex = InterpolateImportVertex(a, b, t, sets);
                WorldImportVertex* added = GrowArrayAppend(&leaf->vertices, kHintBuilderRecord, 64);
                ok = added != nullptr;
                if (!ok) {
                    // The vertex never reached the leaf, so nothing else would free its user data.
                    WorldImportDestroyVertexData(vertex.userData);
                    break;
                }
                *added = vertex;
                // The recorded position replaces the interpolated one, so this corner has exactly
                // the coordinates recorded by the split and rounding opens no crack.
                added->position = splits.items[found.items[j].split].position;
                index = leaf->vertices.count - 1;
                made.emplace(key, index);
            }
            PolygonEntry* insertedCorner = GrowArrayAppend(&rewritten, kHintBuilderRecord);
            ok = insertedCorner != nullptr;
            if (ok) {
                insertedCorner->vertex = index;
                *inserted = true;
            }
        }
    }
    GrowArrayFree(&found);
    if (!ok) {
        GrowArrayFree(&rewritten);
        return false;
    }
    GrowArrayFree(&leaf->entries);
    leaf->entries = rewritten;
    return true;
}

bool RepairLeaf(BuildNode** slot, std::int32_t depth, bool* changed)
{
    BuildSector* leaf = AsBuildSector(*slot);
    const GrowArray<SplitVertex>& splits = WorldImportState().splitVertices;
    GrowArray<std::int32_t> candidates;
    bool ok = true;
    for (std::int32_t i = 0; ok && i < splits.count; ++i) {
        if (NearBox(leaf->box, splits.items[i].position)) {
            std::int32_t* candidate = GrowArrayAppend(&candidates, kHintBuilderTemporary, 64);
            ok = candidate != nullptr;
            if (ok) {
                *candidate = i;
            }
        }
    }
    bool inserted = false;
    ok = ok && (candidates.count == 0 || InsertJunctions(leaf, candidates, &inserted));
    GrowArrayFree(&candidates);
    if (!ok) {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return false;
    }
    *changed = *changed || inserted;
    if (inserted && WorldImportGetCurrentParameters()->enforceLimits != 0 && !BuildSectorMeetsLimits(leaf)) {
        *changed = true;
        // The call consumes the leaf and writes the new subtree into the slot, or null on failure.
        return BuildPartitionSector(leaf, depth, slot);
    }
    return true;
}

// The depth goes down with the walk, so a leaf that is split again goes on counting from its own
// level towards kBuildMostDepth. A failure on the left leaves the right unvisited.
bool RepairNode(BuildNode** slot, std::int32_t depth, bool* changed)
{
    if ((*slot)->kind == kBuildNodeLeaf) {
        return RepairLeaf(slot, depth, changed);
    }
    PartitionNode* node = AsPartitionNode(*slot);
    return RepairNode(&node->left, depth + 1, changed) && RepairNode(&node->right, depth + 1, changed);
}

}  // namespace

// After a failure the tree can still be passed to BuildTreeDestroy: the slot concerned holds its
// leaf, a whole subtree or null.
bool BuildRepairTJunctions(BuildNode** root, bool* changed)
{
    *changed = false;
    return RepairNode(root, 1, changed);
}

}  // namespace ox
