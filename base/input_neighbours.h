#pragma once

#include "base/message.h"

// What the input asks of the subsystems around it: the menus, the world and the player's vehicle,
// the camera manager, the AI manager's debug lines and the multiplayer statistics. Each is a small
// interface whose default does nothing, so the input runs before those subsystems are wired in; the
// game installs the real ones, tests install recorders.
namespace gd {

class CInputVehicle;

// The menu entity: its own handler answers the input's messages 29 to 35, true when consumed.
class CInputMenus {
public:
    virtual ~CInputMenus() = default;
    virtual bool HandleInputMessage(const SMessage& /*message*/) { return false; }
    virtual bool AreOpen() const { return false; }
    // Opens the menus on the vehicle-selection frame.
    virtual void OpenSpawnMenu() {}
};

class CInputWorld {
public:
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
    virtual ~CInputCameras() = default;
    virtual void SelectPreviousView() {}
    virtual void SelectNextView() {}
    virtual void SelectViewOfVehicle(CInputVehicle* /*vehicle*/) {}
};

class CInputAIDebug {
public:
    virtual ~CInputAIDebug() = default;
    virtual void ToggleRoadWarriorLines() {}
    virtual void ToggleKorvathLines() {}
};

class CInputMultiplayer {
public:
    virtual ~CInputMultiplayer() = default;
    virtual void CycleStatisticsMode() {}
    virtual void SelectNextPeer() {}
};

// The neighbours the input talks to; never null.
struct SInputNeighbours {
    CInputMenus* pMenus;
    CInputWorld* pWorld;
    CInputCameras* pCameras;
    CInputAIDebug* pAIDebug;
    CInputMultiplayer* pMultiplayer;
};

// The installed neighbours; the do-nothing ones until others are installed.
SInputNeighbours& GetInputNeighbours();
// The do-nothing neighbours, to restore.
SInputNeighbours DefaultInputNeighbours();

}  // namespace gd
