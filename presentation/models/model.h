#pragma once
// One placed instance of a model set: clones of the set's groups on one frame, the parts the model
// file names by component id, the level of detail chosen by camera distance, child models hung on
// named parts and the shadow volume. The entity that shows a model creates, moves and destroys it;
// the model kinds derive from it and pick up their parts in OnComponent while it loads.
//
// Levels of detail share the one frame: each lower level's atomics hang on the frames of the level-0
// parts with the same component ids, so a part that is turned turns at every level.

#include "base/vectors.h"
#include "engine/core/quaternion.h"
#include "presentation/models/model_set.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ox {
struct Atomic;
struct AtomicGroup;
struct Frame;
}  // namespace ox

namespace gd {

class CShadowVolume;

class CModel {
public:
    static constexpr int kLodCount = 3;

    CModel();
    virtual ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    // Told of each atomic registered as a part while the model loads, with its component id (-1 for
    // the one atomic of a model without ids).
    virtual void OnComponent(ox::Atomic* atomic, std::int32_t componentId);

    // Builds the instance from the file's set (a file that cannot be read ends the program).
    bool Load(const std::string& fileName);

    // Puts level 0 into the engine world the model manager holds, then every child that came with its
    // add-with-parent flag; false without an engine world or a loaded model.
    bool AddToWorld();
    void RemoveFromWorld();
    // The level of detail for the squared camera distance, for this model and its children.
    void UpdateLod(float distanceSquared);

    // Hangs the child on this model's part: turned by the angles (degrees, about x, y and z in that
    // order) and moved to the world position. False, with nothing changed, when no part has the id.
    bool AttachChildToFrame(CModel* child, std::int32_t componentId, const Vec3& position, const Vec3& angles,
                            bool addWithParent);
    bool DetachChild(CModel* child);

    void SetPosition(const Vec3& position);
    void SetRotation(const ox::Quaternion& rotation);
    void SetPositionAndRotation(const Vec3& position, const ox::Quaternion& rotation);
    // Scales the frame, before its existing transform.
    void SetScale(const Vec3& scale);
    ox::Quaternion GetRotation() const;
    Vec3 GetPosition() const;

    // Draws level 0 directly, outside the world.
    void Render();

    void UpdateShadow(const Vec3& viewPosition, const Vec3& viewDirection);
    void RenderShadow();
    void SetShadowState(bool alwaysRebuild);

    const CCollisionMesh* GetCollisionMesh() const;
    // The collision mesh's extents; zero without a collision mesh.
    Vec3 GetBoxExtents() const;
    ox::Atomic* GetComponentAtomic(std::int32_t componentId) const;
    void InstanceAtomics();

    ox::Frame* GetFrame() const { return m_pFrame; }
    ox::AtomicGroup* GetLodGroup(int level) const { return m_lods[level]; }
    int GetCurrentLod() const { return m_iCurrentLod; }
    bool IsInWorld() const { return m_bInWorld; }
    float GetRadius() const { return m_fRadius; }
    float GetFirstLodDistanceSquared() const { return m_fFirstLodDistanceSquared; }
    float GetSecondLodDistanceSquared() const { return m_fSecondLodDistanceSquared; }
    const std::vector<std::pair<std::int32_t, ox::Atomic*>>& GetComponents() const { return m_components; }
    const std::vector<CModel*>& GetChildren() const { return m_children; }
    CModel* GetParent() const { return m_pParent; }
    CShadowVolume* GetShadowVolume() const { return m_pShadowVolume; }

protected:
    // The model kinds keep their shadow volumes from rebuilding on every move.
    explicit CModel(bool shadowUpdate);
    // The rotation last given by SetRotation or SetPositionAndRotation.
    const ox::Quaternion& GetSetRotation() const { return m_rotation; }

private:
    void RegisterComponents();
    void GrowRadius(ox::Atomic* atomic);
    bool CloneLod(ox::AtomicGroup* group, int slot);
    void LoadShadow(ox::AtomicGroup* shadowGroup);
    // The frame was changed: dirty, and the shadow volume rebuilt when moves rebuild it.
    void FrameMoved();
    void DestroyLod(int slot);

    SModelSet* m_pModelSet = nullptr;
    std::vector<std::pair<std::int32_t, ox::Atomic*>> m_components;  // in registration order
    std::vector<CModel*> m_children;                                 // not owned
    CModel* m_pParent = nullptr;
    bool m_bAddWithParent = false;
    ox::Quaternion m_rotation;
    ox::Frame* m_pFrame = nullptr;                     // the root frame of level 0; every level hangs on it
    std::array<ox::AtomicGroup*, kLodCount> m_lods{};  // [0] owns the frames
    // The frames a lower level was cloned with; its atomics that found no level-0 part stay on them.
    std::array<ox::Frame*, kLodCount> m_lodOwnFrames{};
    float m_fFirstLodDistanceSquared = 0.0f;
    float m_fSecondLodDistanceSquared = 0.0f;
    int m_iCurrentLod = 0;
    CShadowVolume* m_pShadowVolume = nullptr;
    bool m_bShadowUpdate;
    float m_fRadius = 0.0f;
    float m_fRadiusSquared = 0.0f;
    bool m_bInWorld = false;
};

}  // namespace gd
