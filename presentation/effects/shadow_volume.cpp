/*
 * Decides on each update whether a model's shadow volume is drawn and whether its geometry is
 * built again. Update takes one of three paths: it sets the visibility only, rebuilds on small
 * turns, or rebuilds at an interval that grows with distance. The object owns the shadow atomic
 * and destroys it in Release, which the destructor calls as well.
 */
#include "presentation/effects/shadow_volume.h"

#include "engine/core/frame.h"
#include "engine/world/atomic.h"

namespace gd {

namespace {

// Within this distance a model is in view whichever way the camera looks.
constexpr float kNearAllRound = 200.0f;
// Within this distance a model in front of the camera is in view.
constexpr float kFarInFront = 800.0f;
// The rebuild interval grows by one update every 200 units.
constexpr float kIntervalPerUnit = 0.005f;

}  // namespace

CShadowVolume::CShadowVolume(ox::Atomic* shadowAtomic) : m_pAtomic(shadowAtomic)
{
    if (shadowAtomic) {
        m_pSilhouette = CShadowSilhouette::Init(shadowAtomic);
    }
    m_bVisible = m_pSilhouette != nullptr;
}

CShadowVolume::~CShadowVolume()
{
    Release();
}

void CShadowVolume::SetStatic(bool rebuildOnMove)
{
    m_bRebuildOnMove = rebuildOnMove;
    if (m_pSilhouette) {
        m_pSilhouette->Build(CShadowSilhouette::kBuildAlways);
    }
}

void CShadowVolume::SetAlwaysRebuild(bool alwaysRebuild)
{
    m_bAlwaysRebuild = alwaysRebuild;
}

void CShadowVolume::Update(const Vec3& viewPosition, const Vec3& viewDirection)
{
    ox::Frame* frame = m_pAtomic ? ox::AtomicGetFrame(m_pAtomic) : nullptr;
    const ox::Vector3 origin{};
    const ox::Vector3& place = frame ? ox::FrameGetWorldMatrix(frame)->pos : origin;
    const Vec3 toView = viewPosition - Vec3(place.x, place.y, place.z);
    const float distance = toView.Length();
    // The vector points from the model to the eye, so a negative product means the model lies
    // ahead: an eye at z 0 looking along +z at a model at z 500 gives -500.
    const float facing = toView.Dot(viewDirection);
    const bool inView = (facing < 0.0f && distance < kFarInFront) || distance < kNearAllRound;
    if (m_bRebuildOnMove) {
        m_bVisible = inView;
        return;
    }
    if (m_bAlwaysRebuild) {
        if (m_pSilhouette) {
            m_pSilhouette->Build(CShadowSilhouette::kBuildOnSmallTurn);
        }
        return;
    }
    ++m_iFrameCounter;
    if (!m_pSilhouette || !inView) {
        m_bVisible = false;
        return;
    }
    // At 500 units this is 1 + 2, so a build is tried on every third update. The leading 1 keeps
    // the remainder below from dividing by zero.
    m_iRebuildInterval = 1 + static_cast<int>(kIntervalPerUnit * distance);
    m_bVisible = true;
    if (m_iFrameCounter % m_iRebuildInterval == 0) {
        m_pSilhouette->Build(CShadowSilhouette::kBuildOnTurn);
    }
}

void CShadowVolume::Render()
{
    if (m_bVisible && m_pSilhouette) {
        m_pSilhouette->Render();
    }
}

void CShadowVolume::Release()
{
    // The silhouette holds a plain pointer to the atomic, so it goes first.
    m_pSilhouette.reset();
    m_bVisible = false;
    if (!m_pAtomic) {
        return;
    }
    ox::AtomicSetFrame(m_pAtomic, nullptr);
    ox::AtomicDestroy(m_pAtomic);
    m_pAtomic = nullptr;
}

}  // namespace gd
