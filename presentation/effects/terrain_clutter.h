#pragma once
// Stand-in for the terrain clutter until the effects issue of the next wave grows it: it keeps the
// level's box, records its load and release, counts its updates and pictures and draws nothing.

#include "base/vectors.h"

namespace ox {
struct Camera;
}

namespace gd {

class CTerrainClutter {
public:
    // The level's box, its high and low corners.
    CTerrainClutter(const Vec3& high, const Vec3& low) : m_vHigh(high), m_vLow(low) {}

    void Load();
    // The clutter follows the camera.
    void Update(ox::Camera* camera);
    void Render(ox::Camera* camera);
    void Release();

    const Vec3& GetHigh() const { return m_vHigh; }
    const Vec3& GetLow() const { return m_vLow; }
    int GetUpdateCount() const { return m_iUpdates; }
    int GetRenderCount() const { return m_iRenders; }

private:
    Vec3 m_vHigh;
    Vec3 m_vLow;
    int m_iUpdates = 0;
    int m_iRenders = 0;
};

}  // namespace gd
