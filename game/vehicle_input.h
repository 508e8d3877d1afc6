#pragma once

#include "base/input_neighbours.h"

namespace gd {

class CWheeledVehicle;

// The player's wheeled vehicle as the input drives it: key actions 1 and 2 the pedals, 3 and 4 the
// steering, 5 the fire button, 6 the equipment, 8 the turbo, 9 suicide, and the mouse's look input.
class CVehicleInput : public CInputVehicle {
public:
    explicit CVehicleInput(CWheeledVehicle* vehicle) : m_pVehicle(vehicle) {}

    void SetForward(bool pressed) override;
    void SetStop(bool pressed) override;
    void SetSteerNegative(bool pressed, float amount) override;
    void SetSteerPositive(bool pressed, float amount) override;
    void SetFireButton(bool pressed) override;
    void SetEquipment(bool pressed) override;
    void SetTurbo(bool pressed) override;
    void Suicide() override;
    void SetAimMovement(float x, float y) override;

private:
    CWheeledVehicle* m_pVehicle;
};

}  // namespace gd
