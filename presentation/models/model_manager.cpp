/*
 * Reads model files into atomic groups and files them by name, so a repeated request is answered
 * from the map without opening a stream. AddModel reads the main group and then its variants
 * through LoadAtomicGroup, and takes the collision mesh from a temporary group. The sets own their
 * engine groups through raw pointers, so ReleaseAll has to destroy those by hand. The pointers
 * that AddModel hands out stay good until then, because adding to the map does not move a set.
 */
#include "presentation/models/model_manager.h"

#include "base/config_system.h"
#include "engine/core/chunk.h"
#include "engine/core/stream.h"
#include "engine/world/atomic_group.h"
#include "engine/world/world_ids.h"
#include "presentation/models/collision_mesh_builder.h"
#include "skel/shell_report.h"

namespace gd {

namespace {

constexpr int kExitModelNotLoaded = 1;

void DestroyGroup(ox::AtomicGroup* group)
{
    if (group) {
        ox::AtomicGroupDestroy(group);
    }
}

// Shadows are loaded only while the player has them on; a set keeps what it loaded.
bool VolumeShadowsOn()
{
    // Without a config system the shadows count as on.
    bool on = true;
    if (CConfigSystem* config = GetConfigSystem()) {
        config->GetElementBool("volumeShadows", &on);
    }
    return on;
}

ox::Atomic* InstanceAtomic(ox::Atomic* atomic, void*)
{
    ox::AtomicInstance(atomic);
    return atomic;
}

}  // namespace

std::string InsertNameSuffix(const std::string& name, const std::string& suffix)
{
    // Only the last dot counts: "hull.v2.dff" with "_col" becomes "hull.v2_col.dff".
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos) {
        return name + suffix;
    }
    return name.substr(0, dot) + suffix + name.substr(dot);
}

SModelSet* CModelManager::AddModel(const std::string& fileName)
{
    const auto found = m_sets.find(fileName);
    if (found != m_sets.end()) {
        return found->second.get();
    }
    ox::AtomicGroup* group = LoadAtomicGroup(fileName);
    if (!group) {
        // Nothing below copes with a null main group; the promise that pAtomicGroup is never null
        // rests on this call not returning.
        ShellFatalError(("Could not load model at " + fileName).c_str(), kExitModelNotLoaded);
    }
    auto set = std::make_unique<SModelSet>();
    set->pAtomicGroup = group;
    set->pCollisionMesh = LoadCollisionMesh(InsertNameSuffix(fileName, "_col"));
    set->pFirstLodGroup = LoadAtomicGroup(InsertNameSuffix(fileName, "_lod1"));
    set->pSecondLodGroup = LoadAtomicGroup(InsertNameSuffix(fileName, "_lod2"));
    if (VolumeShadowsOn()) {
        set->pShadowGroup = LoadAtomicGroup(InsertNameSuffix(fileName, "_shad"));
    }
    // Taken before the move, which leaves the local pointer empty.
    SModelSet* loaded = set.get();
    m_sets.emplace(fileName, std::move(set));
    return loaded;
}

void CModelManager::ReleaseAll()
{
    // Clearing the map frees the set structs and their collision meshes but not the engine groups,
    // so these go first.
    for (auto& [name, set] : m_sets) {
        DestroyGroup(set->pAtomicGroup);
        DestroyGroup(set->pFirstLodGroup);
        DestroyGroup(set->pSecondLodGroup);
        DestroyGroup(set->pShadowGroup);
    }
    m_sets.clear();
}

ox::AtomicGroup* CModelManager::LoadAtomicGroup(const std::string& fileName)
{
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeFileName, ox::kStreamAccessRead, fileName.c_str());
    if (!stream) {
        return nullptr;
    }
    ox::AtomicGroup* group = nullptr;
    if (ox::StreamFindChunk(stream, ox::kChunkAtomicGroup, nullptr, nullptr)) {
        group = ox::AtomicGroupStreamRead(stream);
    }
    // Reached whether or not the chunk was found, so a file without one gives null and still
    // closes its stream.
    ox::StreamClose(stream, nullptr);
    return group;
}

std::unique_ptr<CCollisionMesh> CModelManager::LoadCollisionMesh(const std::string& fileName)
{
    ox::AtomicGroup* group = LoadAtomicGroup(fileName);
    if (!group) {
        return nullptr;
    }
    // The group serves only as the source of the build and is destroyed straight after it, even if
    // no mesh came out.
    std::unique_ptr<CCollisionMesh> mesh = BuildCollisionMesh(group);
    ox::AtomicGroupDestroy(group);
    return mesh;
}

void CModelManager::InstanceAllModels()
{
    for (auto& [name, set] : m_sets) {
        // Takes just the main groups of the sets loaded so far; the lower levels and shadow groups
        // are left as they are.
        ox::AtomicGroupForAllAtomics(set->pAtomicGroup, &InstanceAtomic, nullptr);
    }
}

CModelManager& GetModelManager()
{
    static CModelManager manager;
    return manager;
}

}  // namespace gd
