#pragma once

#include "base/message.h"
#include "base/neighbour.h"

// What the input asks of the subsystems around it: the menus, the world and the player's vehicle,
// the camera manager, the AI manager's debug lines and the multiplayer statistics. Each is a small
// neighbour interface (base/neighbour.h) whose default does nothing; the game installs the real ones,
// tests install recorders.
namespace gd {

class CInputVehicle;

// The menu entity: its own handler answers the input's messages 29 to 35, true when consumed.
class CInputMenus {
public:
    static constexpr SNeighbourName kNeighbour{"input menus"};
    virtual ~CInputMenus() = default;
    virtual bool HandleInputMessage(const SMessage& /*message*/) { return false; }
    virtual bool AreOpen() const { return false; }
    // Opens the menus on the vehicle-selection frame.
    virtual void OpenSpawnMenu() {}
};

class CInputWorld {
public:
    static constexpr SNeighbourName kNeighbour{"input world"};
    virtual ~CInputWorld() = default;
    virtual bool HasLevel() const { return false; }
    // Null when the player has no vehicle.
    virtual CInputVehicle* GetLocalVehicle() { return nullptr; }
    // Seconds since the player's vehicle died.
    virtual float GetTimeSinceDeath() const { return 0.0f; }
    virtual void ClearHudMessage() {}
    virtual void SetShowMap(bool /*show*/) {}
    virtual void ToggleDebugDisplay() {}
};

// The controls of the player's vehicle.
class CInputVehicle {
public:
    virtual ~CInputVehicle() = default;
    virtual void SetForward(bool /*pressed*/) {}
    virtual void SetStop(bool /*pressed*/) {}
    virtual void SetSteerNegative(bool /*pressed*/, float /*amount*/) {}
    virtual void SetSteerPositive(bool /*pressed*/, float /*amount*/) {}
    virtual void SetFireButton(bool /*pressed*/) {}
    // Sets the equipment control and marks the equipment as changed.
    virtual void SetEquipment(bool /*pressed*/) {}
    virtual void SetTurbo(bool /*pressed*/) {}
    // Health to 0 and the death pending.
    virtual void Suicide() {}
    virtual void SetAimMovement(float /*x*/, float /*y*/) {}
};

class CInputCameras {
public:
    static constexpr SNeighbourName kNeighbour{"input cameras"};
    virtual ~CInputCameras() = default;
    virtual void SelectPreviousView() {}
    virtual void SelectNextView() {}
    virtual void SelectViewOfVehicle(CInputVehicle* /*vehicle*/) {}
};

class CInputAIDebug {
public:
    static constexpr SNeighbourName kNeighbour{"input AI debug"};
    virtual ~CInputAIDebug() = default;
    virtual void ToggleRoadWarriorLines() {}
    virtual void ToggleKorvathLines() {}
};

class CInputMultiplayer {
public:
    static constexpr SNeighbourName kNeighbour{"input multiplayer"};
    virtual ~CInputMultiplayer() = default;
    virtual void CycleStatisticsMode() {}
    virtual void SelectNextPeer() {}
};

// The neighbours the input talks to; an empty record installs none.
struct SInputNeighbours {
    CNeighbour<CInputMenus> pMenus;
    CNeighbour<CInputWorld> pWorld;
    CNeighbour<CInputCameras> pCameras;
    CNeighbour<CInputAIDebug> pAIDebug;
    CNeighbour<CInputMultiplayer> pMultiplayer;
};

// The installed neighbours; none until the game installs them.
SInputNeighbours& GetInputNeighbours();

}  // namespace gd
