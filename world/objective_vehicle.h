#pragma once

#include "world/wheeled_vehicle.h"

// The fuel tankers that the players escort. A damaged tanker calls for help; a destroyed one is lost
// to the mission, named "DeadObjectiveVehicle" and handed back by the AI; one that reaches its exit
// leaves play until it is spawned again.
namespace gd {

class CObjectiveVehicle : public CWheeledVehicle {
public:
    CObjectiveVehicle(std::uint8_t vehicleSlot, std::uint8_t index);

    // On the authority the AI sends help.
    void OnDamaged() override;
    void OnDestroyed() override;
    void Respawn() override;

    // The tanker reached its exit; only the authority takes it out of play, a client waits for the
    // server's reset.
    void OnEscape();
    bool IsEscaped() const { return escaped; }

    bool escaped = false;
};

}  // namespace gd
