#pragma once

#include "base/config_system.h"
#include "base/entity.h"
#include "base/key_action.h"
#include "base/timer.h"
#include "platform/dinput/dinput.h"

#include <cstdint>

namespace gd {

class CInputVehicle;

// Reads the keyboard and the mouse, at most 60 times a second, and turns what changed into messages
// to the menus (which may consume them), key actions for the player's vehicle through the bindings,
// the vehicle's aim movement, and, with the option "debugKeys", the developer keys.
class CInput : public CEntity {
public:
    static constexpr int kKeyCount = 256;
    static constexpr int kMouseButtonCount = 8;
    static constexpr float kPollInterval = 1.0f / 60.0f;

    explicit CInput(const CTimer& timer = GetTimer());
    // Releases the devices and saves the key bindings.
    ~CInput() override;

    // 0 initialises (Init with the program's configuration); 10 with the frame time polls.
    bool HandleMessage(const SMessage& message) override;

    // Keeps the configuration, reads "debugKeys" and opens and acquires the keyboard and the mouse;
    // false when the input object or a device cannot be made. Releases earlier devices first.
    bool Init(CConfigSystem* config);

    // The name shown for a scan code: null for a code without one, empty for the keys left unnamed.
    static const char* GetKeyName(int scanCode);
    // "MOUSE1" to "MOUSE8"; null outside 0-7.
    static const char* GetMouseButtonName(int button);
    // The name of the first key bound to the action, else of the first mouse button, else empty.
    const char* GetActionKeyName(EKeyAction action) const;
    // The virtual-key code of a scan code in the keyboard layout in use; 0 for none.
    static UINT ScanCodeToVirtualKey(int scanCode);

    float GetMouseSensitivity() const { return m_fMouseSensitivity; }
    void SetMouseSensitivity(float sensitivity) { m_fMouseSensitivity = sensitivity; }
    bool GetInvertMouse() const { return m_bInvertMouse; }
    void SetInvertMouse(bool invert) { m_bInvertMouse = invert; }
    bool GetDebugKeys() const { return m_bDebugKeys; }
    // Set by the world when the player's vehicle has died: the next key or button opens the spawn menu.
    bool GetWaitSpawnKey() const { return m_bWaitSpawnKey; }
    void SetWaitSpawnKey(bool wait) { m_bWaitSpawnKey = wait; }

private:
    void ReleaseDevices();
    void Poll(float dt);
    void ProcessKeys();
    bool ProcessMouseButtons();
    void ProcessMouseMovement();
    void ProcessKeyboard();
    // The menus took the presses of the keys still held when they close: those of the held controls
    // go to the vehicle now, since no further press comes while the key stays down.
    void ApplyKeysHeldThroughMenus();
    // When the player waits to spawn, opens the spawn menu and answers true: the poll ends there.
    bool OpenSpawnMenuWhenWaiting();
    void ApplyAction(EKeyAction action, bool pressed);
    void ApplyDeveloperKey(int scanCode);

    const CTimer& m_timer;
    CConfigSystem* m_pConfig = nullptr;
    IDirectInput8* m_pDirectInput = nullptr;
    IDirectInputDevice8* m_pKeyboard = nullptr;
    IDirectInputDevice8* m_pMouse = nullptr;
    DIMOUSESTATE2 m_previousMouse{};
    DIMOUSESTATE2 m_currentMouse{};
    BYTE m_previousKeys[kKeyCount] = {};
    BYTE m_currentKeys[kKeyCount] = {};
    bool m_bInvertMouse = false;
    float m_fMouseSensitivity = 1.0f;
    bool m_bDebugKeys = false;
    bool m_bWaitSpawnKey = false;
    bool m_bMenusWereOpen = false;
    // Absolute clock readings outgrow a float's precision after days of uptime: kept in double.
    double m_fLastPressTime = 0.0;
    float m_fPollAccumulator = kPollInterval;  // the first update after start polls at once
};

// The input, made on first use; null when it cannot be allocated.
CInput* GetInput();

}  // namespace gd
