#include "engine/worldbuilder/world_builder.h"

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
            table.selectorData = &m_candidates;
            m_selector = true;
        }
    }

    ~DefaultStrategies()
    {
        PartitionTable& table = WorldImportPartitionTable();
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
        WorldImportPartitionCleanup();
        WorldImportStateEnd();
        WorldImportSetCurrentParameters(nullptr);
    }

    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

bool RepairAll(BuildNode** root)
{
    bool changed = true;
    while (changed) {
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
    BuildDestroyConvertedTree(world->root);
    world->root = converted;
    WorldImportReportProgress(kStageDone, 100.0f);
    WorldCalcBoundingBox(world, &world->box);
    if (parameters->useUserBox != 0) {
        BoundingBoxAddPoint(&world->box, &parameters->userBox.sup);
        BoundingBoxAddPoint(&world->box, &parameters->userBox.inf);
    }
    WorldSetupSectorBoundingBoxes(world);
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
        BuildSectorDestroy(root);
        return nullptr;
    }
    WorldImportReportProgress(kStageStart, 0.0f);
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
        for (std::int32_t i = 0; built && i < import->materials.count; ++i) {
            built = MaterialListAppendMaterial(&world->materials, import->materials.materials[i]) >= 0;
        }
        built = built && PlantTree(world, tree, parameters);
    }
    BuildTreeDestroy(tree);
    if (!built) {
        WorldDestroy(world);
        return nullptr;
    }
    return world;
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
    BuildScope scope(parameters);
    WorldImportParametersReconcileSets(parameters);
    WorldImport* conditioned = BuildConditionedImport(import, parameters);
    if (!conditioned) {
        return nullptr;
    }
    World* world = nullptr;
    {
        DefaultStrategies strategies;
        world = BuildWorld(conditioned, parameters);
    }
    if (conditioned != import) {
        WorldImportDestroy(conditioned);
    }
    return world;
}

}  // namespace ox
