/*
 * Turns each input call into a field write or a call on the vehicle behind m_pVehicle, with no
 * input state kept here. A vehicle must be bound before any of these calls, since the pointer is
 * used directly.
 */
#include "game/vehicle_input.h"

#include "world/wheeled_vehicle.h"

namespace gd {

void CVehicleInput::SetForward(bool pressed)
{
    m_pVehicle->forward = pressed;
}

void CVehicleInput::SetStop(bool pressed)
{
    m_pVehicle->reverse = pressed;
}

void CVehicleInput::SetSteerNegative(bool pressed, float amount)
{
    m_pVehicle->SetSteerNegative(pressed, amount);
}

void CVehicleInput::SetSteerPositive(bool pressed, float amount)
{
    m_pVehicle->SetSteerPositive(pressed, amount);
}

void CVehicleInput::SetFireButton(bool pressed)
{
    m_pVehicle->SetFireButton(pressed);
}

void CVehicleInput::SetEquipment(bool pressed)
{
    m_pVehicle->equipment = pressed;
    // Raised on press and release alike, even when the value stays the same.
    m_pVehicle->equipmentChanged = true;
}

void CVehicleInput::SetTurbo(bool pressed)
{
    m_pVehicle->turbo = pressed;
}

void CVehicleInput::Suicide()
{
    m_pVehicle->Suicide();
}

void CVehicleInput::SetAimMovement(float x, float y)
{
    m_pVehicle->lookInput = Vec2(x, y);
}

}  // namespace gd
