#pragma once

#include "game/entity.h"
#include "script/vectors.h"
#include "skel/shell_events.h"

#include <vector>

namespace gd {

// The camera manager until cameras are built: it keeps the views it is given and the last size.
class CCameraManager : public CEntity {
public:
    ~CCameraManager() override;

    void ResizeViews(const SShellRect& rectangle);
    // A free view at the position.
    void AddView(const Vec3& position);

    const SShellRect& GetViewRectangle() const { return m_viewRectangle; }
    const std::vector<Vec3>& GetViews() const { return m_vecViews; }

private:
    SShellRect m_viewRectangle{};
    std::vector<Vec3> m_vecViews;
};

// The camera manager, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CCameraManager* GetCameraManager();

}  // namespace gd
