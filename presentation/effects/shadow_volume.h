#pragma once
// Stand-in for the stencil shadow volume until shadows are drawn: it keeps the model's shadow atomic
// and the two rebuild flags, counts the rebuilds and updates it is asked for, and draws nothing. The
// volume builder of the effects replaces it.

#include "base/vectors.h"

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
    // The view's position and direction decide, in the built volume, whether it is drawn.
    void Update(const Vec3& viewPosition, const Vec3& viewDirection);
    void Render();
    // Takes the shadow atomic off its frame and destroys it.
    void Release();

    ox::Atomic* GetAtomic() const { return m_pAtomic; }
    bool IsRebuildOnMove() const { return m_bRebuildOnMove; }
    bool IsAlwaysRebuild() const { return m_bAlwaysRebuild; }
    int GetRebuildCount() const { return m_iRebuilds; }
    int GetUpdateCount() const { return m_iUpdates; }
    int GetRenderCount() const { return m_iRenders; }

private:
    ox::Atomic* m_pAtomic;
    bool m_bRebuildOnMove = false;
    bool m_bAlwaysRebuild = false;
    int m_iRebuilds = 0;
    int m_iUpdates = 0;
    int m_iRenders = 0;
};

}  // namespace gd
