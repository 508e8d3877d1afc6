#pragma once
// The stencil shadow volume a model casts from the world's directional light: when it is rebuilt
// (on moves, on turns, at a rate falling with the distance from the view) and whether it is drawn.

#include "base/vectors.h"
#include "presentation/effects/shadow_silhouette.h"

#include <memory>

namespace ox {
struct Atomic;
}

namespace gd {

class CShadowVolume {
public:
    // Takes the shadow atomic (on the model's frame), or none.
    explicit CShadowVolume(ox::Atomic* shadowAtomic);
    ~CShadowVolume();
    CShadowVolume(const CShadowVolume&) = delete;
    CShadowVolume& operator=(const CShadowVolume&) = delete;

    // Keeps the rebuild-on-move flag and rebuilds at once.
    void SetStatic(bool rebuildOnMove);
    void SetAlwaysRebuild(bool alwaysRebuild);
    // The view's position and direction decide whether the volume is drawn and how often rebuilt.
    void Update(const Vec3& viewPosition, const Vec3& viewDirection);
    void Render();
    // Takes the shadow atomic off its frame and destroys it.
    void Release();

    ox::Atomic* GetAtomic() const { return m_pAtomic; }
    bool IsVisible() const { return m_bVisible; }
    bool IsRebuildOnMove() const { return m_bRebuildOnMove; }
    bool IsAlwaysRebuild() const { return m_bAlwaysRebuild; }
    // Null without a shadow atomic or with a mesh that cannot make a volume.
    const CShadowSilhouette* GetSilhouette() const { return m_pSilhouette.get(); }

private:
    bool m_bVisible = false;
    int m_iRebuildInterval = 1;
    int m_iFrameCounter = 0;
    ox::Atomic* m_pAtomic;
    bool m_bRebuildOnMove = false;
    bool m_bAlwaysRebuild = false;
    std::unique_ptr<CShadowSilhouette> m_pSilhouette;
};

}  // namespace gd
