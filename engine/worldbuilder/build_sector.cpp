/*
 * Creates, measures and frees the records of the builder's tree, and makes interpolated vertices
 * for splits and repairs. A sector owns its arrays and the user data held by its vertices and
 * closing entries, so destruction walks the elements before it frees the arrays. The triangle
 * count and the limits rest on polygonCount matching the number of closing entries, which whoever
 * adds a polygon has to maintain.
 */
#include "engine/worldbuilder/build_sector.h"

#include "engine/core/error.h"
#include "engine/worldbuilder/saturating_cast.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_parameters.h"
#include "engine/worldbuilder/world_import_user_data.h"

namespace ox {

namespace {

// The added half rounds to the nearest value: from 0 to 255 at t = 0.5 the sum is 127.5 + 0.5,
// giving 128.
std::uint8_t InterpolateChannel(std::uint8_t a, std::uint8_t b, float t)
{
    const float from = a / 255.0f;
    const float to = b / 255.0f;
    return SaturatingCast<std::uint8_t>((from + (to - from) * t) * 255.0f + 0.5f);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

BuildSector* BuildSectorCreate()
{
    auto* sector = static_cast<BuildSector*>(MemoryAlloc(sizeof(BuildSector), kHintBuilderRecord));
    if (!sector) {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return nullptr;
    }
    *sector = BuildSector{};
    // BuildSector{} leaves the kind at 0, which equals kPlaneX, so without this line the leaf
    // would be taken for a partition node.
    sector->kind = kBuildNodeLeaf;
    return sector;
}

// The sector must not be null. User data that has moved to another sector needs its pointer
// cleared here beforehand, or it would be freed twice.
void BuildSectorDestroy(BuildSector* sector)
{
    for (std::int32_t i = 0; i < sector->vertices.count; ++i) {
        WorldImportDestroyVertexData(sector->vertices.items[i].userData);
    }
    for (std::int32_t i = 0; i < sector->entries.count; ++i) {
        if (sector->entries.items[i].vertex == kPolygonEnd) {
            WorldImportDestroyTriangleData(sector->entries.items[i].userData);
        }
    }
    GrowArrayFree(&sector->vertices);
    GrowArrayFree(&sector->entries);
    MemoryFree(sector);
}

void BuildTreeDestroy(BuildNode* node)
{
    // A node whose children are not built yet holds null for them.
    if (!node) {
        return;
    }
    if (node->kind == kBuildNodeLeaf) {
        BuildSectorDestroy(AsBuildSector(node));
        return;
    }
    PartitionNode* partition = AsPartitionNode(node);
    BuildTreeDestroy(partition->left);
    BuildTreeDestroy(partition->right);
    MemoryFree(partition);
}

// On false the user data still belongs to the caller.
bool BuildSectorClosePolygon(BuildSector* sector, std::int32_t materialIndex, void* userData)
{
    PolygonEntry* closing = GrowArrayAppend(&sector->entries, kHintBuilderRecord);
    if (!closing) {
        return false;
    }
    *closing = PolygonEntry{kPolygonEnd, materialIndex, userData};
    ++sector->polygonCount;
    return true;
}

// A quad and a triangle take 5 + 4 entries, and 9 - 3 * 2 gives 3 triangles.
std::int64_t BuildSectorTriangleCount(const BuildSector* sector)
{
    // Every polygon has one closing entry and n corner entries: n - 2 triangles each.
    return std::int64_t{sector->entries.count} - 3 * std::int64_t{sector->polygonCount};
}

bool BuildSectorMeetsLimits(const BuildSector* sector)
{
    const WorldImportParameters* parameters = WorldImportGetCurrentParameters();
    // Polygons are checked as well as triangles because a polygon of two corners takes 3 entries
    // and so adds no triangle.
    if (sector->vertices.count > kLimitsMostVertices || sector->polygonCount > parameters->mostPolygons ||
        BuildSectorTriangleCount(sector) > parameters->mostPolygons) {
        return false;
    }
    for (const std::int32_t type : kPlaneTypes) {
        if (BoxExtent(sector->box, type) > parameters->largestSectorExtent) {
            return false;
        }
    }
    return true;
}

WorldImportVertex InterpolateImportVertex(const WorldImportVertex& a, const WorldImportVertex& b, float t,
                                          std::int32_t setCount)
{
    WorldImportVertex made{};
    made.position = Lerp(a.position, b.position, t);
    // The result is not normalised: halfway between (1,0,0) and (0,1,0) lies (0.5,0.5,0).
    made.normal = Lerp(a.normal, b.normal, t);
    made.prelitColor = ColorRGBA{InterpolateChannel(a.prelitColor.red, b.prelitColor.red, t),
                                 InterpolateChannel(a.prelitColor.green, b.prelitColor.green, t),
                                 InterpolateChannel(a.prelitColor.blue, b.prelitColor.blue, t),
                                 InterpolateChannel(a.prelitColor.alpha, b.prelitColor.alpha, t)};
    for (std::int32_t set = 0; set < setCount; ++set) {
        made.texCoords[set] = TexCoords{a.texCoords[set].u + (b.texCoords[set].u - a.texCoords[set].u) * t,
                                        a.texCoords[set].v + (b.texCoords[set].v - a.texCoords[set].v) * t};
    }
    made.materialIndex = kImportNoMaterial;
    // The returned vertex carries this user data, so a caller that fails to store the vertex has
    // to destroy it.
    made.userData = WorldImportInterpolateVertexData(a.userData, b.userData, t);
    return made;
}

}  // namespace ox
