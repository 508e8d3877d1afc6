#pragma once

#include <cstdint>
#include <string>

// The HUD until the overlay is built: it keeps what the crosshair points at, as the current view
// tells it every frame, for the crosshair's name and health bar. The overlay's drawing replaces it.
namespace gd {

// What the HUD shows of the entity under the crosshair.
struct SCrosshairTarget {
    std::int32_t iSide = 3;  // 3: no side at all, until a first target is seen
    bool bPresent = false;
    std::string strName;
    float fHealth = 0.0f;
    float fMaxHealth = 0.0f;
    bool bDamageable = false;
};

class CHud {
public:
    // With an entity's facts: they are copied and the target is present. Null clears present only,
    // so the last facts stay as they were.
    void SetCrosshairTarget(const SCrosshairTarget* facts);
    const SCrosshairTarget& GetCrosshairTarget() const { return m_crosshairTarget; }

private:
    SCrosshairTarget m_crosshairTarget;
};

}  // namespace gd
