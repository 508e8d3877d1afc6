/*
 * Loads a model as clones of its model set's groups, so that it can be placed, added to the world,
 * switched between levels by distance and hung on a part of another model. Level 0 supplies the
 * frame and the registered parts; the other levels and the shadow are bound to those same frames
 * and follow without being moved themselves. At most one level is in the world at a time, the one
 * m_iCurrentLod names. Load comes first, because placing and attaching use the frame it sets.
 * Parents and children point at each other, and both links are cut on detaching or destruction.
 */
#include "presentation/models/model.h"

#include "engine/core/frame.h"
#include "engine/world/atomic_group.h"
#include "engine/world/world_membership.h"
#include "presentation/effects/shadow_volume.h"
#include "presentation/models/frame_rotation.h"
#include "presentation/models/group_atomics.h"
#include "presentation/models/model_component.h"
#include "presentation/models/model_manager.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

constexpr float kLodDistanceFactor = 5.0f;
constexpr float kNearestFirstLodDistance = 100.0f;
constexpr float kSecondLodDistanceFactor = 2.0f;

const Vec3 kAxisX(1.0f, 0.0f, 0.0f);
const Vec3 kAxisY(0.0f, 1.0f, 0.0f);
const Vec3 kAxisZ(0.0f, 0.0f, 1.0f);

// Turns about the axis before the frame's existing transform is applied, so a position already in
// the frame is not swung around. Zero degrees leaves the matrix untouched.
void TurnBefore(ox::Frame* frame, const Vec3& axis, float degrees)
{
    if (degrees != 0.0f) {
        const ox::Vector3 turnAxis{axis.x, axis.y, axis.z};
        ox::FrameRotate(frame, &turnAxis, degrees, ox::kCombinePreConcat);
    }
}

}  // namespace

CModel::CModel() : CModel(true) {}

CModel::CModel(bool shadowUpdate) : m_rotation(kIdentityRotation), m_bShadowUpdate(shadowUpdate) {}

CModel::~CModel()
{
    // Leaving the world comes first because it needs the current level's group, which is destroyed
    // further down.
    RemoveFromWorld();
    if (m_pParent) {
        m_pParent->DetachChild(this);
    }
    // Children are not owned. Each is unhooked from the part frames before level 0 goes, so their
    // frames are no longer under it; DetachChild erases the entry, which ends the loop.
    while (!m_children.empty()) {
        DetachChild(m_children.back());
    }
    delete m_pShadowVolume;
    // The extra levels go before level 0, since their groups hang on its frame.
    DestroyLod(2);
    DestroyLod(1);
    if (m_lods[0]) {
        ox::AtomicGroupDestroy(m_lods[0]);
    }
}

// Does nothing here. RegisterComponents calls it for each part just recorded, with kNoComponentId
// instead of 0 for a lone part without an id.
void CModel::OnComponent(ox::Atomic*, std::int32_t) {}

bool CModel::Load(const std::string& fileName)
{
    m_pModelSet = GetModelManager().AddModel(fileName);
    ox::AtomicGroup* clone = ox::AtomicGroupClone(m_pModelSet->pAtomicGroup);
    if (!clone) {
        return false;
    }
    // A group read from a file may hang on no frame; a model without one could not be placed.
    if (!ox::AtomicGroupGetFrame(clone)) {
        ox::AtomicGroupDestroy(clone);
        return false;
    }
    m_lods[0] = clone;
    m_pFrame = ox::AtomicGroupGetFrame(clone);
    // Has to run before the levels are cloned and the distances computed: CloneLod looks up the
    // parts recorded here, and the distances use the radius grown here.
    RegisterComponents();

    if (m_pModelSet->pFirstLodGroup) {
        CloneLod(m_pModelSet->pFirstLodGroup, 1);
        if (m_pModelSet->pSecondLodGroup) {
            CloneLod(m_pModelSet->pSecondLodGroup, 2);
        }
    }
    // The first switch lies at five radii but not nearer than 100, the second at twice that. A
    // radius of 10 gives 50, raised to 100, and then 200; a radius of 30 gives 150 and 300. Both
    // are kept squared, so UpdateLod compares without a square root.
    const float first = std::max(kLodDistanceFactor * m_fRadius, kNearestFirstLodDistance);
    const float second = kSecondLodDistanceFactor * first;
    m_fFirstLodDistanceSquared = first * first;
    m_fSecondLodDistanceSquared = second * second;

    if (m_pModelSet->pShadowGroup) {
        LoadShadow(m_pModelSet->pShadowGroup);
    }
    return true;
}

void CModel::RegisterComponents()
{
    const std::vector<ox::Atomic*> atomics = AtomicsOf(m_lods[0]);
    for (ox::Atomic* atomic : atomics) {
        // Grown before the id is checked, so the atomic that ends the walk still counts towards
        // the radius, while those after it do not.
        GrowRadius(atomic);
        const std::int32_t id = ReadComponentId(atomic);
        if (id >= 0) {
            m_components.emplace_back(id, atomic);
            OnComponent(atomic, id);
            continue;
        }
        // The one atomic of a model without ids is its part 0; in a group of several, the walk ends at
        // the first atomic without an id.
        if (atomics.size() == 1) {
            m_components.emplace_back(0, atomic);
            OnComponent(atomic, kNoComponentId);
        }
        break;
    }
}

// Keeps the largest reach seen so far. A sphere centred at (3, 0, 4) with radius 2 reaches 5 + 2 =
// 7, so the squared radius becomes at least 49.
void CModel::GrowRadius(ox::Atomic* atomic)
{
    const ox::Sphere* sphere = ox::AtomicGetWorldBoundingSphere(atomic);
    const ox::Vector3& centre = sphere->center;
    const float centreSquared = centre.x * centre.x + centre.y * centre.y + centre.z * centre.z;
    // The far side of the sphere, seen from the model's centre at the origin.
    const float reach = centreSquared != 0.0f ? std::sqrt(centreSquared) + sphere->radius : sphere->radius;
    const float candidate = reach * reach;
    if (candidate > m_fRadiusSquared) {
        m_fRadiusSquared = candidate;
        m_fRadius = std::sqrt(candidate);
    }
}

// Refuses a slot already filled, as overwriting it would lose the earlier clone and its saved
// frame.
bool CModel::CloneLod(ox::AtomicGroup* group, int slot)
{
    if (m_lods[slot]) {
        return false;
    }
    ox::AtomicGroup* clone = ox::AtomicGroupClone(group);
    if (!clone) {
        return false;
    }
    const bool singlePart = ox::AtomicGroupGetAtomicCount(m_lods[0]) == 1;
    for (ox::Atomic* atomic : AtomicsOf(clone)) {
        const std::int32_t id = ReadComponentId(atomic);
        ox::Atomic* part = nullptr;
        if (id >= 0) {
            part = GetComponentAtomic(id);
        } else if (singlePart) {
            part = GetComponentAtomic(0);
        }
        // The first atomic without a matching part ends the matching; it and those after it keep
        // the frames they were cloned with.
        if (!part) {
            break;
        }
        // Sharing the level 0 part's frame makes a turned part look turned at this level too.
        ox::AtomicSetFrame(atomic, ox::AtomicGetFrame(part));
    }
    // The clone's own frame must be saved before the group is moved to the model's frame, as
    // DestroyLod needs it to free that hierarchy.
    m_lodOwnFrames[slot] = ox::AtomicGroupGetFrame(clone);
    ox::AtomicGroupSetFrame(clone, m_pFrame);
    m_lods[slot] = clone;
    return true;
}

void CModel::LoadShadow(ox::AtomicGroup* shadowGroup)
{
    const std::vector<ox::Atomic*> atomics = AtomicsOf(shadowGroup);
    if (atomics.empty()) {
        return;
    }
    // Only the group's first atomic casts the shadow. It is cloned because its frame is replaced
    // by this model's, which must not happen to the set's own atomic.
    ox::Atomic* copy = ox::AtomicClone(atomics.front());
    if (!copy) {
        return;
    }
    ox::AtomicSetFrame(copy, m_pFrame);
    m_pShadowVolume = new CShadowVolume(copy);
    m_pShadowVolume->SetStatic(m_bShadowUpdate);
}

void CModel::DestroyLod(int slot)
{
    if (!m_lods[slot]) {
        return;
    }
    // The level hangs on the model's frame, which level 0 owns.
    ox::AtomicGroupSetFrame(m_lods[slot], nullptr);
    ox::AtomicGroupDestroy(m_lods[slot]);
    ox::FrameDestroyHierarchy(m_lodOwnFrames[slot]);
    m_lods[slot] = nullptr;
    m_lodOwnFrames[slot] = nullptr;
}

bool CModel::AddToWorld()
{
    if (m_bInWorld) {
        return true;
    }
    ox::World* world = GetModelManager().GetEngineWorld();
    if (!world || !m_lods[0]) {
        return false;
    }
    ox::WorldAddAtomicGroup(world, m_lods[0]);
    m_bInWorld = true;
    // The group just added is level 0, whichever level was showing when the model last left the
    // world. RemoveFromWorld and UpdateLod rely on this index naming the group that is in the
    // world.
    m_iCurrentLod = 0;
    for (CModel* child : m_children) {
        if (child->m_bAddWithParent) {
            child->AddToWorld();
        }
    }
    return true;
}

void CModel::RemoveFromWorld()
{
    if (!m_bInWorld) {
        return;
    }
    ox::AtomicGroup* current = m_lods[m_iCurrentLod];
    ox::WorldRemoveAtomicGroup(ox::AtomicGroupGetWorld(current), current);
    m_bInWorld = false;
    for (CModel* child : m_children) {
        child->RemoveFromWorld();
    }
}

void CModel::UpdateLod(float distanceSquared)
{
    if (!m_bInWorld) {
        return;
    }
    // With limits 100 and 200, a distance of 99 asks for level 0, 100 for level 1 and 200 for
    // level 2, or for level 1 when there is no second one.
    int wanted = 0;
    if (distanceSquared >= m_fFirstLodDistanceSquared) {
        wanted = distanceSquared < m_fSecondLodDistanceSquared || !m_lods[2] ? 1 : 2;
    }
    // A wanted level that was not cloned is ignored and the current one stays.
    if (wanted != m_iCurrentLod && m_lods[wanted]) {
        ox::AtomicGroup* current = m_lods[m_iCurrentLod];
        ox::World* world = ox::AtomicGroupGetWorld(current);
        ox::WorldRemoveAtomicGroup(world, current);
        ox::WorldAddAtomicGroup(world, m_lods[wanted]);
        m_iCurrentLod = wanted;
    }
    // Children get the parent's distance but compare it with their own limits, so they may show a
    // different level.
    for (CModel* child : m_children) {
        child->UpdateLod(distanceSquared);
    }
}

bool CModel::AttachChildToFrame(CModel* child, std::int32_t componentId, const Vec3& position, const Vec3& angles,
                                bool addWithParent)
{
    // Looked up before anything changes, so a failed call leaves the child as it was.
    ox::Atomic* part = GetComponentAtomic(componentId);
    if (!part) {
        return false;
    }
    ox::Frame* partFrame = ox::AtomicGetFrame(part);
    ox::Frame* childFrame = child->m_pFrame;
    // Each turn goes in front of the previous ones, so a point of the child is turned about z
    // first, then y, then x.
    TurnBefore(childFrame, kAxisX, angles.x);
    TurnBefore(childFrame, kAxisY, angles.y);
    TurnBefore(childFrame, kAxisZ, angles.z);
    // The position is given in the same space as the part's world position, and the difference
    // becomes the child's shift under the part. A part at (1, 2, 0) and a position of (1, 5, 0)
    // give (0, 3, 0). It is added after the turns, so they do not rotate it.
    const Vec3 offset = position - GetFrameWorldPosition(partFrame);
    const ox::Vector3 translation{offset.x, offset.y, offset.z};
    ox::FrameTranslate(childFrame, &translation, ox::kCombinePostConcat);
    ox::FrameAddChild(partFrame, childFrame);
    m_children.push_back(child);
    ox::FrameMarkDirty(partFrame);
    child->m_bAddWithParent = addWithParent;
    child->m_pParent = this;
    return true;
}

// Only unlinks the child, which lives on as a model without a parent. False, with nothing changed,
// when it is not a child of this model.
bool CModel::DetachChild(CModel* child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end()) {
        return false;
    }
    child->RemoveFromWorld();
    ox::FrameRemoveChild(child->m_pFrame);
    child->m_pParent = nullptr;
    m_children.erase(found);
    return true;
}

// Writes the frame's own matrix, which for an attached child is relative to the parent's part,
// whereas GetPosition answers in world space.
void CModel::SetPosition(const Vec3& position)
{
    m_pFrame->modelling.pos = {position.x, position.y, position.z};
    FrameMoved();
}

void CModel::SetRotation(const ox::Quaternion& rotation)
{
    m_rotation = rotation;
    // Overwrites all three axes, so a scale set earlier is lost and has to be applied again after
    // a rotation.
    SetMatrixRotation(m_pFrame->modelling, rotation);
    FrameMoved();
}

void CModel::SetPositionAndRotation(const Vec3& position, const ox::Quaternion& rotation)
{
    m_rotation = rotation;
    SetMatrixRotation(m_pFrame->modelling, rotation);
    m_pFrame->modelling.pos = {position.x, position.y, position.z};
    FrameMoved();
}

void CModel::FrameMoved()
{
    MarkModellingChanged(m_pFrame);
    if (m_bShadowUpdate && m_pShadowVolume) {
        m_pShadowVolume->SetStatic(m_bShadowUpdate);
    }
}

// Multiplies onto the scale already there, along the model's own axes: calling it twice with 2
// gives 4.
void CModel::SetScale(const Vec3& scale)
{
    const ox::Vector3 factors{scale.x, scale.y, scale.z};
    ox::FrameScale(m_pFrame, &factors, ox::kCombinePreConcat);
}

ox::Quaternion CModel::GetRotation() const
{
    return GetFrameWorldRotation(m_pFrame);
}

Vec3 CModel::GetPosition() const
{
    return GetFrameWorldPosition(m_pFrame);
}

// Draws level 0 whatever level is current, and does not need the model to be in the world.
void CModel::Render()
{
    if (m_lods[0]) {
        ox::AtomicGroupRender(m_lods[0]);
    }
}

void CModel::UpdateShadow(const Vec3& viewPosition, const Vec3& viewDirection)
{
    if (m_pShadowVolume && m_bInWorld) {
        m_pShadowVolume->Update(viewPosition, viewDirection);
    }
}

void CModel::RenderShadow()
{
    if (m_pShadowVolume && m_bInWorld) {
        m_pShadowVolume->Render();
    }
}

void CModel::SetShadowState(bool alwaysRebuild)
{
    if (m_pShadowVolume) {
        m_pShadowVolume->SetAlwaysRebuild(alwaysRebuild);
    }
}

// Null before a model set is loaded or when the set has no collision mesh. The set keeps
// ownership, so callers must not delete it.
const CCollisionMesh* CModel::GetCollisionMesh() const
{
    return m_pModelSet ? m_pModelSet->pCollisionMesh.get() : nullptr;
}

Vec3 CModel::GetBoxExtents() const
{
    const CCollisionMesh* mesh = GetCollisionMesh();
    return mesh ? mesh->extents : Vec3();
}

ox::Atomic* CModel::GetComponentAtomic(std::int32_t componentId) const
{
    // The first entry wins if two parts carry the same id.
    for (const auto& [id, atomic] : m_components) {
        if (id == componentId) {
            return atomic;
        }
    }
    return nullptr;
}

void CModel::InstanceAtomics()
{
    if (!m_lods[0]) {
        return;
    }
    // Covers level 0 only; the other levels are not instanced here.
    for (ox::Atomic* atomic : AtomicsOf(m_lods[0])) {
        ox::AtomicInstance(atomic);
    }
}

}  // namespace gd
