/*
 * Turns an import of triangles into a partitioned World or into a single Geometry. Both entry
 * points check the arguments and indices, make the parameters current through a scope object,
 * bring the texture flags and set count into agreement, and work on an import that is either the
 * caller's own or a conditioned one. The world path builds a root sector, partitions it into a
 * tree, repairs that tree and plants its converted form in the world. The geometry path skips the
 * tree and copies the root sector's vertices and triangles across. The partition table and the
 * current parameters are shared state, put back by destructors on each way out.
 */
#include "engine/worldbuilder/world_builder.h"

#include <algorithm>
#include <cstring>

#include "engine/core/error.h"
#include "engine/worldbuilder/build_root.h"
#include "engine/worldbuilder/build_tree.h"
#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/partition_selectors.h"
#include "engine/worldbuilder/partition_terminators.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_progress.h"

namespace ox {

namespace {

// Installs the defaults where the caller installed no strategy, and takes them away again.
class DefaultStrategies {
public:
    DefaultStrategies()
    {
        PartitionTable& table = WorldImportPartitionTable();
        if (!table.terminator) {
            table.terminator = &PartitionTerminateNever;
            m_terminator = true;
        }
        if (!table.selector) {
            table.selector = &PartitionSelectDefault;
            // The table points into this object, so the object has to outlive the partitioning.
            // Selector and data are set as a pair, which leaves the data of a caller's own
            // selector alone.
            table.selectorData = &m_candidates;
            m_selector = true;
        }
    }

    ~DefaultStrategies()
    {
        PartitionTable& table = WorldImportPartitionTable();
        // Only what the constructor filled in is cleared, so a strategy installed by the caller is
        // still there for the next build.
        if (m_terminator) {
            table.terminator = nullptr;
        }
        if (m_selector) {
            table.selector = nullptr;
            table.selectorData = nullptr;
        }
    }

    DefaultStrategies(const DefaultStrategies&) = delete;
    DefaultStrategies& operator=(const DefaultStrategies&) = delete;

private:
    std::int32_t m_candidates = kDefaultCandidateCount;
    bool m_terminator = false;
    bool m_selector = false;
};

// The parameters are current, and the build state live, from the start of a build to its end.
class BuildScope {
public:
    explicit BuildScope(const WorldImportParameters* parameters) { WorldImportSetCurrentParameters(parameters); }

    ~BuildScope()
    {
        // This also runs when conditioning fails, before BuildWorld has reached
        // WorldImportStateBegin, so the cleanup must cope with a state that was not begun.
        WorldImportPartitionCleanup();
        WorldImportStateEnd();
        // Null makes the defaults current again, so no pointer to the caller's parameters outlasts
        // the build.
        WorldImportSetCurrentParameters(nullptr);
    }

    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// Repairs until a pass changes nothing. Geometry of long slivers crossing each other can keep each
// pass inserting vertices and splitting leaves again for a very long time, so the passes end after
// as many as the tree may be deep; the world is whole either way, with a T-junction or two left.
bool RepairAll(BuildNode** root)
{
    bool changed = true;
    // Starting with changed set makes the first pass run. A pass that answers false fails the
    // build, while running out of passes still counts as success.
    for (std::int32_t pass = 0; changed && pass < kBuildMostDepth; ++pass) {
        if (!BuildRepairTJunctions(root, &changed)) {
            return false;
        }
    }
    return true;
}

// The world's sectors become the converted tree; false, the world unchanged, when it cannot be made.
bool PlantTree(World* world, BuildNode* tree, const WorldImportParameters* parameters)
{
    SectorNode* converted = BuildConvertTree(tree, world);
    if (!converted) {
        return false;
    }
    // The old root goes only once its replacement exists, so a failed conversion returns with the
    // old root still in place.
    BuildDestroyConvertedTree(world->root);
    world->root = converted;
    WorldImportReportProgress(kStageDone, 100.0f);
    WorldCalcBoundingBox(world, &world->box);
    // The user's box can only enlarge the computed one, since its corners are added as points.
    // With geometry from x = 0 to 10 and a user box from -5 to 8, the world spans -5 to 10.
    if (parameters->useUserBox != 0) {
        BoundingBoxAddPoint(&world->box, &parameters->userBox.sup);
        BoundingBoxAddPoint(&world->box, &parameters->userBox.inf);
    }
    WorldSetupSectorBoundingBoxes(world);
    // A failure here comes after the root was exchanged; BuildWorld answers it by destroying the
    // whole world.
    return WorldBuildSectorMeshes(world) != nullptr;
}

World* BuildWorld(const WorldImport* import, const WorldImportParameters* parameters)
{
    BuildSector* root = BuildRootSector(import, parameters);
    if (!root) {
        return nullptr;
    }
    WorldImportStateBegin(root->polygonCount);
    World* world = WorldCreate(&root->box);
    if (!world) {
        // Up to the partition call the root sector belongs to this function, so this early return
        // has to free it.
        BuildSectorDestroy(root);
        return nullptr;
    }
    WorldImportReportProgress(kStageStart, 0.0f);
    // Null gives BuildTreeDestroy a defined value should partitioning fail before it stores a
    // tree.
    BuildNode* tree = nullptr;
    bool built = BuildPartitionSector(root, 1, &tree);
    if (built && parameters->repairTJunctions != 0) {
        built = RepairAll(&tree);
    }
    if (built) {
        WorldImportReportProgress(kStagePartitioned, 100.0f);
        WorldImportReportProgress(kStageRepaired, 100.0f);
        world->format = parameters->worldFlags;
        world->texCoordSetCount = WorldImportSetsInUse(parameters);
        // Appending in the import's order keeps the materials in that order in the world. A
        // negative index means the append failed and ends the loop.
        for (std::int32_t i = 0; built && i < import->materials.count; ++i) {
            built = MaterialListAppendMaterial(&world->materials, import->materials.materials[i]) >= 0;
        }
        built = built && PlantTree(world, tree, parameters);
    }
    // The build tree is working data and goes on success as well, because the world then holds the
    // separate converted tree.
    BuildTreeDestroy(tree);
    if (!built) {
        WorldDestroy(world);
        return nullptr;
    }
    return world;
}

// A geometry of the root sector's vertices and triangles.
Geometry* GeometryOfSector(BuildSector* root, const WorldImport* import, const WorldImportParameters* parameters)
{
    const std::int32_t sets = WorldImportSetsInUse(parameters);
    std::uint32_t flags = kGeometryPositions | parameters->worldFlags;
    if (sets == 2) {
        flags |= kGeometryTextured2;
    }
    Geometry* geometry = GeometryCreate(root->vertices.count, root->polygonCount, flags);
    if (!geometry) {
        return nullptr;
    }
    // The list is filled before the triangle loop, which passes materials from the same import
    // list to GeometryTriangleSetMaterial.
    if (!GeometryLock(geometry, kGeometryLockAll) || !MaterialListCopy(&geometry->materials, &import->materials)) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    MorphTarget& target = geometry->morphTargets[0];
    // The geometry may hold fewer sets than the parameters ask for, and only those it has may be
    // written: 3 asked for and 2 present copies 2.
    const std::int32_t copiedSets = std::min(sets, geometry->texCoordSetCount);
    for (std::int32_t i = 0; i < root->vertices.count; ++i) {
        const WorldImportVertex& vertex = root->vertices.items[i];
        target.positions[i] = vertex.position;
        if (target.normals) {
            target.normals[i] = vertex.normal;
        }
        if (geometry->prelitColors) {
            std::memcpy(&geometry->prelitColors[i], &vertex.prelitColor, sizeof(std::uint32_t));
        }
        for (std::int32_t set = 0; set < copiedSets; ++set) {
            geometry->texCoords[set][i] = vertex.texCoords[set];
        }
    }
    // The root's polygons are the import's triangles, three corners and a closing entry each.
    for (std::int32_t t = 0; t < root->polygonCount; ++t) {
        // Triangle t starts at entry 4t. For t = 2 the corners are entries 8, 9 and 10, and entry
        // 11 closes the polygon and carries the material index.
        const PolygonEntry* corners = root->entries.items + t * 4;
        GeometryTriangle* triangle = &geometry->triangles[t];
        GeometryTriangleSetMaterial(geometry, triangle, import->materials.materials[corners[3].materialIndex]);
        GeometryTriangleSetVertexIndices(geometry, triangle, static_cast<std::uint16_t>(corners[0].vertex),
                                         static_cast<std::uint16_t>(corners[1].vertex),
                                         static_cast<std::uint16_t>(corners[2].vertex));
    }
    // The sphere is computed from the positions, so it has to wait until the vertex loop has
    // filled them.
    MorphTargetCalcBoundingSphere(&target, &target.boundingSphere);
    GeometryUnlock(geometry);
    // The caller gets the result of the split. The geometry it was made from is released either
    // way, and a failed split makes the answer null.
    Geometry* split = GeometrySplitVerticesByMaterial(geometry, nullptr);
    GeometryDestroy(geometry);
    return split;
}

}  // namespace

World* WorldImportCreateWorld(WorldImport* import, WorldImportParameters* parameters)
{
    if (!import || !parameters) {
        ErrorReport(kPluginIdWorldBuilder, kErrorInvalidArgument);
        return nullptr;
    }
    if (!WorldImportIndicesValid(import)) {
        return nullptr;
    }
    // The scope keeps the pointer and not a copy, so the changes made by the reconciling below
    // show in the current parameters too.
    BuildScope scope(parameters);
    WorldImportParametersReconcileSets(parameters);
    WorldImport* conditioned = BuildConditionedImport(import, parameters);
    if (!conditioned) {
        return nullptr;
    }
    World* world = nullptr;
    {
        // The inner block takes the default strategies out of the table before the conditioned
        // import is freed and before the scope's cleanup runs.
        DefaultStrategies strategies;
        world = BuildWorld(conditioned, parameters);
    }
    if (conditioned != import) {
        WorldImportDestroy(conditioned);
    }
    return world;
}

Geometry* WorldImportCreateGeometry(WorldImport* import, WorldImportParameters* parameters)
{
    if (!import || !parameters) {
        ErrorReport(kPluginIdWorldBuilder, kErrorInvalidArgument);
        return nullptr;
    }
    if (!WorldImportIndicesValid(import)) {
        return nullptr;
    }
    BuildScope scope(parameters);
    WorldImportParametersReconcileSets(parameters);
    // With the hook switched off the caller's import is used directly, which is why the release
    // below compares the two pointers. Nothing is partitioned on this path, so no strategies are
    // installed.
    WorldImport* conditioned =
        parameters->runConditioningHook != 0 ? BuildConditionedImport(import, parameters) : import;
    if (!conditioned) {
        return nullptr;
    }
    BuildSector* root = BuildRootSector(conditioned, parameters);
    Geometry* geometry = root ? GeometryOfSector(root, conditioned, parameters) : nullptr;
    if (root) {
        BuildSectorDestroy(root);
    }
    if (conditioned != import) {
        WorldImportDestroy(conditioned);
    }
    return geometry;
}

}  // namespace ox
