#pragma once

#include "base/input_neighbours.h"
#include "game/vehicle_input.h"

namespace gd {

// The world as the input sees it: whether a level is loaded, the local car's controls, the time
// since the player's death and the HUD's message line.
class CInputWorldOfGame : public CInputWorld {
public:
    bool HasLevel() const override;
    // The controls of the world's local car while it has one; null otherwise.
    CInputVehicle* GetLocalVehicle() override;
    float GetTimeSinceDeath() const override;
    void ClearHudMessage() override;

private:
    CVehicleInput m_vehicle{nullptr};
};

}  // namespace gd
