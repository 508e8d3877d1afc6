#pragma once
// The model files of the game, each read once: the manager caches every model file with its variants
// ("_lod1", "_lod2", "_shad", "_col" inserted before the extension) as a model set, under the name
// exactly as given, so names that differ in letter case are read twice. Sets live until ReleaseAll at
// shut-down, which comes before the engine closes (the engine destroys what is left). A model file
// that cannot be read ends the program; a missing variant is no error.
//
// The engine world that models join is the level's: the world hands it over when it makes one.

#include "base/entity.h"
#include "presentation/models/model_set.h"

#include <map>
#include <memory>
#include <string>

namespace ox {
struct AtomicGroup;
struct World;
}  // namespace ox

namespace gd {

class CModelManager : public CEntity {
public:
    static constexpr const char* kClassName = "CModelManager";

    // The cached set of the file, loaded on first use; never null.
    SModelSet* AddModel(const std::string& fileName);
    // Destroys every set with its groups and mesh.
    void ReleaseAll();
    // The atomic group of chunk 0x10 in the file; null when the file cannot be opened or read.
    static ox::AtomicGroup* LoadAtomicGroup(const std::string& fileName);
    static std::unique_ptr<CCollisionMesh> LoadCollisionMesh(const std::string& fileName);
    // Builds the device data of every atomic of every set's model group ahead of its first draw.
    void InstanceAllModels();

    void SetEngineWorld(ox::World* world) { m_pEngineWorld = world; }
    ox::World* GetEngineWorld() const { return m_pEngineWorld; }
    std::size_t GetSetCount() const { return m_sets.size(); }

private:
    std::map<std::string, std::unique_ptr<SModelSet>> m_sets;
    ox::World* m_pEngineWorld = nullptr;
};

// A copy of the name with the suffix inserted before its last "."; at the end of a name without one.
std::string InsertNameSuffix(const std::string& name, const std::string& suffix);

// The program's model manager.
CModelManager& GetModelManager();

}  // namespace gd
