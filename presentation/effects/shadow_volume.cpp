#include "presentation/effects/shadow_volume.h"

#include "engine/world/atomic.h"

namespace gd {

CShadowVolume::CShadowVolume(ox::Atomic* shadowAtomic) : m_pAtomic(shadowAtomic) {}

CShadowVolume::~CShadowVolume()
{
    Release();
}

void CShadowVolume::SetStatic(bool rebuildOnMove)
{
    m_bRebuildOnMove = rebuildOnMove;
    ++m_iRebuilds;
}

void CShadowVolume::SetAlwaysRebuild(bool alwaysRebuild)
{
    m_bAlwaysRebuild = alwaysRebuild;
}

void CShadowVolume::Update(const Vec3&, const Vec3&)
{
    ++m_iUpdates;
}

void CShadowVolume::Render()
{
    ++m_iRenders;
}

void CShadowVolume::Release()
{
    if (!m_pAtomic) {
        return;
    }
    ox::AtomicSetFrame(m_pAtomic, nullptr);
    ox::AtomicDestroy(m_pAtomic);
    m_pAtomic = nullptr;
}

}  // namespace gd
