/*
 * Turns the builder's partition tree into a world's sector tree. Each leaf is cut into triangles,
 * its used vertices are renumbered and copied into new sector arrays, and each partition becomes a
 * plane sector over its two converted children. The steps are joined by the scratchIndex of the
 * leaf's vertices, so numbering must come before vertices, triangles and user data are stored.
 * When a child fails to convert, what its parent already holds is destroyed and null is passed up.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/world/mesh.h"
#include "engine/world/sector_ties.h"
#include "engine/world/world.h"
#include "engine/world/world_registries.h"
#include "engine/world/world_tree.h"
#include "engine/worldbuilder/build_tree.h"
#include "engine/worldbuilder/saturating_cast.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_parameters.h"
#include "engine/worldbuilder/world_import_progress.h"
#include "engine/worldbuilder/world_import_user_data.h"
#include "engine/worldbuilder/zig_zag.h"

namespace ox {

namespace {

constexpr std::int32_t kSectorMostTriangles = 65535;

// Scales by 128 and rounds down before saturating to a signed byte: 0.5 gives 64, -1 gives -128,
// and 1 gives 128, which is held at 127.
std::int8_t PackComponent(float component)
{
    return SaturatingCast<std::int8_t>(std::floor(component * 128.0f));
}

PackedNormal PackNormal(const Vector3& normal)
{
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // The negated comparison catches a NaN length as well as a zero one; both give the zero normal
    // instead of a division.
    if (!(length > 0.0f)) {
        return PackedNormal{0, 0, 0, 0};
    }
    return PackedNormal{PackComponent(normal.x / length), PackComponent(normal.y / length),
                        PackComponent(normal.z / length), 0};
}

BoundingBox BoxOfVertices(const BuildSector* leaf)
{
    // A leaf without vertices gets a box of no size at the centre of its partition box: bounds of
    // 0 and 10 on an axis give 5.
    if (leaf->vertices.count == 0) {
        const Vector3 centre{(leaf->box.sup.x + leaf->box.inf.x) * 0.5f, (leaf->box.sup.y + leaf->box.inf.y) * 0.5f,
                             (leaf->box.sup.z + leaf->box.inf.z) * 0.5f};
        return BoundingBox{centre, centre};
    }
    BoundingBox box;
    BoundingBoxInitialize(&box, &leaf->vertices.items[0].position);
    // Every leaf vertex counts, including those no triangle uses, so the box can be larger than
    // the stored positions need.
    for (std::int32_t i = 1; i < leaf->vertices.count; ++i) {
        BoundingBoxAddPoint(&box, &leaf->vertices.items[i].position);
    }
    return box;
}

// A triangle of the leaf before numbering: leaf vertex indices and the polygon it came from.
struct LeafTriangle {
    std::int32_t corners[3];
    std::int32_t materialIndex;
    // Index of the entry that ended the polygon; HandUserData finds the polygon's user data there.
    std::int32_t closingEntry;
};

// The entries hold polygons one after another: the corners' vertex indices, then an entry marked
// kPolygonEnd that carries the material and user data. For a quad at the start, entries 0 to 3 are
// corners and entry 4 closes it, so i - first is 4 and the next polygon starts at 5.
bool Triangulate(const BuildSector* leaf, GrowArray<LeafTriangle>* triangles)
{
    // All the room is reserved here because the lambda below appends without checking capacity;
    // BuildSectorTriangleCount must not be less than what ZigZagTriangles produces.
    if (!GrowArrayReserve(triangles, BuildSectorTriangleCount(leaf), kHintBuilderTemporary)) {
        return false;
    }
    const PolygonEntry* entries = leaf->entries.items;
    std::int32_t first = 0;
    for (std::int32_t i = 0; i < leaf->entries.count; ++i) {
        if (entries[i].vertex != kPolygonEnd) {
            continue;
        }
        const PolygonEntry* corners = entries + first;
        ZigZagTriangles(i - first, [&](std::int32_t a, std::int32_t b, std::int32_t c) {
            triangles->items[triangles->count++] =
                LeafTriangle{{corners[a].vertex, corners[b].vertex, corners[c].vertex}, entries[i].materialIndex, i};
        });
        first = i + 1;
    }
    return true;
}

// On failure the arrays already made stay on the sector for FreeArrays. The sector must come in
// zeroed, and sets must not exceed its texCoords slots.
bool AllocateArrays(WorldSector* sector, std::uint32_t flags, std::int32_t sets)
{
    // At least one element is asked for, so that an empty leaf does not make a zero-byte request
    // whose null could pass for lack of memory.
    const auto vertices = static_cast<std::size_t>(std::max<std::int32_t>(sector->vertexCount, 1));
    const auto triangles = static_cast<std::size_t>(std::max<std::int32_t>(sector->triangleCount, 1));
    sector->positions = static_cast<Vector3*>(MemoryAlloc(vertices * sizeof(Vector3), kHintBuilderImport));
    sector->triangles = static_cast<WorldTriangle*>(MemoryAlloc(triangles * sizeof(WorldTriangle), kHintBuilderImport));
    bool made = sector->positions && sector->triangles;
    // ConvertLeaf passes the world's format as flags, so the builder's flag bits must coincide
    // with the format's.
    if ((flags & kBuilderFlagNormals) != 0) {
        sector->normals = static_cast<PackedNormal*>(MemoryAlloc(vertices * sizeof(PackedNormal), kHintBuilderImport));
        made = made && sector->normals;
    }
    if ((flags & kBuilderFlagPrelit) != 0) {
        sector->prelitColors =
            static_cast<std::uint32_t*>(MemoryAlloc(vertices * sizeof(std::uint32_t), kHintBuilderImport));
        made = made && sector->prelitColors;
    }
    for (std::int32_t set = 0; set < sets; ++set) {
        sector->texCoords[set] = static_cast<TexCoords*>(MemoryAlloc(vertices * sizeof(TexCoords), kHintBuilderImport));
        made = made && sector->texCoords[set];
    }
    return made;
}

void FreeArrays(WorldSector* sector)
{
    MemoryFree(sector->positions);
    MemoryFree(sector->triangles);
    MemoryFree(sector->normals);
    MemoryFree(sector->prelitColors);
    // Goes over every slot, not the world's set count, so no world is needed; unused slots are
    // still null from the zeroed allocation.
    for (TexCoords* set : sector->texCoords) {
        MemoryFree(set);
    }
}

// For sectors whose plug-in data was not successfully initialised, so no plug-in teardown is done.
// Finished sectors go through BuildDestroyConvertedTree.
void FreeUnfinishedSector(WorldSector* sector)
{
    FreeArrays(sector);
    MemoryFree(sector);
}

// Numbers the leaf's vertices by first use, material by material, into the scratch words; answers
// the count. Vertices no triangle uses keep -1 and are dropped.
std::int32_t NumberVertices(BuildSector* leaf, const GrowArray<LeafTriangle>& triangles)
{
    for (std::int32_t i = 0; i < leaf->vertices.count; ++i) {
        leaf->vertices.items[i].scratchIndex = -1;
    }
    std::int32_t count = 0;
    for (std::int32_t material = 0; material < leaf->materialCount; ++material) {
        for (std::int32_t t = 0; t < triangles.count; ++t) {
            if (triangles.items[t].materialIndex != material) {
                continue;
            }
            for (const std::int32_t corner : triangles.items[t].corners) {
                std::int32_t& number = leaf->vertices.items[corner].scratchIndex;
                // A vertex keeps its first number. Triangles (4, 2, 7) of material 0 and (2, 4, 9)
                // of material 1 number vertices 4, 2, 7 and 9 as 0, 1, 2 and 3, and the count is
                // 4.
                if (number < 0) {
                    number = count++;
                }
            }
        }
    }
    return count;
}

void StoreVertices(BuildSector* leaf, WorldSector* sector, std::int32_t sets)
{
    for (std::int32_t i = 0; i < leaf->vertices.count; ++i) {
        WorldImportVertex& vertex = leaf->vertices.items[i];
        const std::int32_t n = vertex.scratchIndex;
        if (n < 0) {
            continue;
        }
        sector->positions[n] = vertex.position;
        // The arrays that AllocateArrays made decide what is copied, so the flags need not be
        // passed again.
        if (sector->normals) {
            sector->normals[n] = PackNormal(vertex.normal);
        }
        if (sector->prelitColors) {
            std::memcpy(&sector->prelitColors[n], &vertex.prelitColor, sizeof(std::uint32_t));
        }
        for (std::int32_t set = 0; set < sets; ++set) {
            sector->texCoords[set][n] = vertex.texCoords[set];
        }
    }
}

// The sector's triangles; false with {0x181, index out of range} for a vertex number past the count.
bool StoreTriangles(BuildSector* leaf, WorldSector* sector, const GrowArray<LeafTriangle>& triangles)
{
    for (std::int32_t t = 0; t < triangles.count; ++t) {
        WorldTriangle& stored = sector->triangles[t];
        for (std::int32_t c = 0; c < 3; ++c) {
            const std::int32_t number = leaf->vertices.items[triangles.items[t].corners[c]].scratchIndex;
            // A number of -1 turns up here when the triangle's material lies outside the leaf's
            // materialCount, since NumberVertices then never visited it.
            if (number < 0 || number >= sector->vertexCount) {
                ErrorReport(kPluginIdWorldBuilder, kErrorIndexOutOfRange);
                return false;
            }
            // The test above keeps the number below the 16-bit vertexCount, so the cast loses
            // nothing.
            stored.vertices[c] = static_cast<std::uint16_t>(number);
        }
        stored.materialIndex = static_cast<std::uint16_t>(triangles.items[t].materialIndex);
    }
    return true;
}

// The user data goes to the sector once it stands: the vertices', and a copy of the polygon's for
// each of its triangles.
void HandUserData(BuildSector* leaf, WorldSector* sector, const GrowArray<LeafTriangle>& triangles)
{
    for (std::int32_t i = 0; i < leaf->vertices.count; ++i) {
        WorldImportVertex& vertex = leaf->vertices.items[i];
        if (vertex.scratchIndex >= 0) {
            WorldImportHandVertexData(vertex.userData, sector, vertex.scratchIndex);
            // The data now belongs with the sector, so the leaf must not keep a second pointer to
            // it.
            vertex.userData = nullptr;
        }
    }
    for (std::int32_t t = 0; t < triangles.count; ++t) {
        // Several triangles can come from one polygon, so each gets its own copy and the original
        // stays on the closing entry.
        void* data = leaf->entries.items[triangles.items[t].closingEntry].userData;
        WorldImportHandTriangleData(WorldImportCopyTriangleData(data), sector, t);
    }
}

// Every step that can fail comes before HandUserData, so a failed conversion leaves the user data
// with the leaf.
WorldSector* ConvertLeaf(BuildSector* leaf, const World* world)
{
    GrowArray<LeafTriangle> triangles;
    if (!Triangulate(leaf, &triangles)) {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return nullptr;
    }
    // A world sector counts its vertices and triangles in 16 bits: a leaf of more cannot become one.
    const std::int32_t vertexCount = NumberVertices(leaf, triangles);
    // Must come before the 16-bit casts below: 65536 triangles would be stored as 0.
    if (vertexCount > kSectorMostVertices || triangles.count > kSectorMostTriangles) {
        GrowArrayFree(&triangles);
        ErrorReport(kPluginIdWorldBuilder, kErrorIndexOutOfRange);
        return nullptr;
    }
    // The registry's totalSize leaves room for the plug-ins' data behind the sector's own fields.
    // The zeros matter too: teardown tells by null that a sector has no meshes.
    auto* sector = static_cast<WorldSector*>(
        MemoryCalloc(1, static_cast<std::size_t>(WorldSectorRegistry()->totalSize), kHintBuilderRecord));
    const std::int32_t sets = world->texCoordSetCount;
    bool made = sector != nullptr;
    if (made) {
        sector->type = kSectorTypeWorldSector;
        ListLinkInitHead(&sector->atomicTies);
        ListLinkInitHead(&sector->lightTies);
        sector->box = BoxOfVertices(leaf);
        // Two boxes are kept: box fits the vertices, while treeBox is the region the partition
        // gave the leaf.
        sector->treeBox = leaf->box;
        sector->vertexCount = static_cast<std::uint16_t>(vertexCount);
        sector->triangleCount = static_cast<std::uint16_t>(triangles.count);
        made = AllocateArrays(sector, world->format, sets);
        if (!made) {
            ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        }
    } else {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
    }
    if (made) {
        StoreVertices(leaf, sector, sets);
        // StoreTriangles reports its own error. The plug-ins are initialised last, when the
        // sector's own fields and arrays are filled.
        made = StoreTriangles(leaf, sector, triangles) && PluginRegistryInitObject(WorldSectorRegistry(), sector);
    }
    if (!made) {
        GrowArrayFree(&triangles);
        if (sector) {
            FreeUnfinishedSector(sector);
        }
        return nullptr;
    }
    HandUserData(leaf, sector, triangles);
    GrowArrayFree(&triangles);
    WorldImportBuildState& state = WorldImportState();
    // Progress counts the builder's polygons, not triangles, and moves only for leaves that were
    // converted.
    state.polygonsConverted += leaf->polygonCount;
    WorldImportReportProgress(kStageConverting, WorldImportPercentOf(state.polygonsConverted));
    return sector;
}

SectorNode* ConvertNode(BuildNode* node, World* world)
{
    if (node->kind == kBuildNodeLeaf) {
        return ConvertLeaf(AsBuildSector(node), world);
    }
    const PartitionNode* partition = AsPartitionNode(node);
    auto* plane = static_cast<PlaneSector*>(MemoryCalloc(1, sizeof(PlaneSector), kHintBuilderRecord));
    if (!plane) {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return nullptr;
    }
    // The partition's kind is used as the plane's type, so it must be the axis's byte offset that
    // Axis expects and differ from kSectorTypeWorldSector.
    plane->type = partition->kind;
    plane->value = partition->value;
    plane->leftValue = partition->leftValue;
    plane->rightValue = partition->rightValue;
    plane->left = ConvertNode(partition->left, world);
    // The right side is not tried after the left has failed, so a null right child stands for
    // either failure.
    plane->right = plane->left ? ConvertNode(partition->right, world) : nullptr;
    if (!plane->right) {
        // The tree walk passes over null children, so this frees the plane together with a left
        // subtree that was finished.
        BuildDestroyConvertedTree(plane);
        return nullptr;
    }
    return plane;
}

}  // namespace

// The world's format and texCoordSetCount must be set beforehand, as each leaf reads them. The
// tree is returned and not attached to the world.
SectorNode* BuildConvertTree(BuildNode* root, World* world)
{
    return ConvertNode(root, world);
}

void BuildDestroyConvertedTree(SectorNode* root)
{
    WorldWalkTree(root, [](SectorNode* node) {
        if (node->type == kSectorTypeWorldSector) {
            WorldSector* sector = AsWorldSector(node);
            if (sector->meshes) {
                MeshHeaderDestroy(sector->meshes);
            }
            // The heads of the tie lists lie inside the sector, so ties left on them would point
            // into freed memory.
            WorldSectorUntieAll(sector);
            PluginRegistryDeInitObject(WorldSectorRegistry(), sector);
            FreeArrays(sector);
        }
        MemoryFree(node);
        // Answering true each time keeps the walk going to the remaining nodes.
        return true;
    });
}

}  // namespace ox
