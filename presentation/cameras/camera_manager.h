#pragma once

#include "base/entity.h"
#include "base/vectors.h"
#include "skel/shell_events.h"

#include <cstdint>
#include <vector>

namespace ox {
struct Camera;
}

namespace gd {

// The camera manager until cameras are built: it keeps the views it is given and the last size, and
// owns the one engine camera the game draws through while there are no views of a world.
class CCameraManager : public CEntity {
public:
    ~CCameraManager() override;

    // Keeps the rectangle and sizes the view camera to it.
    void ResizeViews(const SShellRect& rectangle);
    // A free view at the position.
    void AddView(const Vec3& position);

    // The shell's camera with a depth raster, sized to the width and height; an existing one is
    // destroyed first. False, with no camera, when the engine refuses a part.
    bool CreateViewCamera(std::int32_t width, std::int32_t height);
    // The camera, its frame and rasters; nothing without one.
    void DestroyViewCamera();
    ox::Camera* GetViewCamera() const { return m_pViewCamera; }

    // Shakes the current view by the amount; kept as the last shake until the views exist.
    void ShakeCurrentView(float amount) { m_fShake = amount; }
    float GetShake() const { return m_fShake; }

    const SShellRect& GetViewRectangle() const { return m_viewRectangle; }
    const std::vector<Vec3>& GetViews() const { return m_vecViews; }

private:
    SShellRect m_viewRectangle{};
    std::vector<Vec3> m_vecViews;
    ox::Camera* m_pViewCamera = nullptr;
    float m_fShake = 0.0f;
};

// The camera manager, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CCameraManager* GetCameraManager();

}  // namespace gd
