#pragma once

#include "base/input_neighbours.h"
#include "game/vehicle_input.h"

namespace gd {

// The world as the input sees it: whether a level is loaded, the player's car and its controls, the
// time since it died, the HUD's message line, the map flag and the frame-rate line (the debug key).
class CWorldForInput : public CInputWorld {
public:
    bool HasLevel() const override;
    // The controls of the world's local vehicle, whichever car that is now; null without one.
    CInputVehicle* GetLocalVehicle() override;
    float GetTimeSinceDeath() const override;
    void ClearHudMessage() override;
    void SetShowMap(bool show) override;
    void ToggleDebugDisplay() override;

private:
    CVehicleInput m_vehicleInput{nullptr};
};

}  // namespace gd
