#include "game/input.h"

#include "base/input_neighbours.h"
#include "base/profiler.h"
#include "base/spawn_menu_delay.h"
#include "script/script_call.h"

#include <cmath>
#include <cstring>
#include <new>

namespace gd {
namespace {

constexpr BYTE kDown = 0x80;
constexpr double kDoubleClickSeconds = 1.0;
constexpr float kFullSteer = 1.0f;
// The platform may keep answering that input was lost; the next poll tries again.
constexpr int kAcquireAttempts = 8;

CInput* g_pInput = nullptr;

bool Pressed(BYTE now, BYTE before)
{
    return (now & kDown) && !(before & kDown);
}
bool Released(BYTE now, BYTE before)
{
    return !(now & kDown) && (before & kDown);
}

// The controls that act for as long as their key is down; the others act once per press.
bool IsHeldControl(EKeyAction action)
{
    switch (action) {
    case kKeyActionForward:
    case kKeyActionStop:
    case kKeyActionLeft:
    case kKeyActionRight:
    case kKeyActionFire:
    case kKeyActionTurbo:
    case kKeyActionShowMap:
        return true;
    default:
        return false;
    }
}

// Moves the current state to the previous one and reads the device into the current one. A failed
// read leaves the state cleared (so keys that were down are released) and acquires the device again.
void ReadDevice(IDirectInputDevice8* device, void* current, void* previous, DWORD size)
{
    std::memcpy(previous, current, size);
    std::memset(current, 0, size);
    if (!device || device->GetDeviceState(size, current) == DI_OK) {
        return;
    }
    std::memset(current, 0, size);
    for (int attempt = 0; attempt < kAcquireAttempts && device->Acquire() == DIERR_INPUTLOST; ++attempt) {
    }
}

void ReleaseDevice(IDirectInputDevice8*& device)
{
    if (!device) {
        return;
    }
    device->Unacquire();
    device->Release();
    device = nullptr;
}

bool OpenDevice(IDirectInput8* input, const GUID& guid, const DIDATAFORMAT& format, IDirectInputDevice8** device)
{
    return input->CreateDevice(guid, device, nullptr) == DI_OK && (*device)->SetDataFormat(&format) == DI_OK;
}

// Messages 29 to 35 go to the menus' own handler; true when they consumed it.
bool SendToMenus(std::int32_t id, const SMessageArg& argument)
{
    SMessage message;
    message.iId = id;
    message.pArg1 = &argument;
    return GetInputNeighbours().pMenus->HandleInputMessage(message);
}

bool SendToMenus(std::int32_t id, std::int32_t value)
{
    return SendToMenus(id, SMessageArg::InitInt(&value));
}

}  // namespace

CInput::CInput(const CTimer& timer) : m_timer(timer) {}

CInput::~CInput()
{
    ReleaseDevices();
    if (m_pConfig) {
        m_pConfig->SaveKeyBindings();
    }
    if (g_pInput == this) {
        g_pInput = nullptr;
    }
}

bool CInput::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgInitialise:
        return Init(GetConfigSystem());
    case kMsgUpdate:
        Poll(message.FloatArgument());
        return true;
    default:
        return CEntity::HandleMessage(message);
    }
}

bool CInput::Init(CConfigSystem* config)
{
    m_pConfig = config;
    bool debugKeys = false;
    m_bDebugKeys = config && config->GetElementBool("debugKeys", &debugKeys) && debugKeys;

    ReleaseDevices();
    void* created = nullptr;
    if (DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr) != DI_OK) {
        return false;
    }
    m_pDirectInput = static_cast<IDirectInput8*>(created);
    if (!OpenDevice(m_pDirectInput, GUID_SysKeyboard, c_dfDIKeyboard, &m_pKeyboard) ||
        !OpenDevice(m_pDirectInput, GUID_SysMouse, c_dfDIMouse2, &m_pMouse)) {
        return false;
    }
    m_pKeyboard->Acquire();
    m_pMouse->Acquire();
    return true;
}

void CInput::ReleaseDevices()
{
    ReleaseDevice(m_pKeyboard);
    ReleaseDevice(m_pMouse);
    if (m_pDirectInput) {
        m_pDirectInput->Release();
        m_pDirectInput = nullptr;
    }
}

void CInput::Poll(float dt)
{
    m_fPollAccumulator += dt;
    if (m_fPollAccumulator <= kPollInterval) {
        return;
    }
    ReadDevice(m_pKeyboard, m_currentKeys, m_previousKeys, sizeof(m_currentKeys));
    ReadDevice(m_pMouse, &m_currentMouse, &m_previousMouse, sizeof(m_currentMouse));
    ProcessKeys();
    // One poll per update at most; of the time left, whole steps are dropped and at most one step
    // is kept. Computed at once: stepping a float down from a long frame could never get there.
    const double step = kPollInterval;
    double rest = static_cast<double>(m_fPollAccumulator) - step;
    if (rest > step) {
        rest -= step * std::ceil(rest / step - 1.0);
    }
    m_fPollAccumulator = static_cast<float>(rest);
}

void CInput::ProcessKeys()
{
    // A read's motion comes before its buttons: a click made as the pointer arrives is judged where it
    // arrived, not where the pointer was at the read before.
    ProcessMouseMovement();
    if (ProcessMouseButtons()) {
        return;
    }
    ProcessKeyboard();
}

bool CInput::OpenSpawnMenuWhenWaiting()
{
    SInputNeighbours& neighbours = GetInputNeighbours();
    CInputWorld& world = *neighbours.pWorld;
    if (!world.HasLevel() || neighbours.pMenus->AreOpen() || !m_bWaitSpawnKey ||
        !(world.GetTimeSinceDeath() > kSpawnMenuDelaySeconds)) {
        return false;
    }
    m_bWaitSpawnKey = false;
    neighbours.pMenus->OpenSpawnMenu();
    world.ClearHudMessage();
    return true;
}

bool CInput::ProcessMouseButtons()
{
    for (std::int32_t button = 0; button < kMouseButtonCount; ++button) {
        const EKeyAction action = m_pConfig ? m_pConfig->GetMouseAction(button) : kKeyActionNone;
        const BYTE now = m_currentMouse.rgbButtons[button];
        const BYTE before = m_previousMouse.rgbButtons[button];
        if (Pressed(now, before)) {
            const double time = m_timer.GetTime();
            if (time - m_fLastPressTime < kDoubleClickSeconds) {
                SendToMenus(kMsgMouseButtonDoubleClick, button);
            }
            m_fLastPressTime = time;
            if (OpenSpawnMenuWhenWaiting()) {
                return true;
            }
            if (!SendToMenus(kMsgMouseButtonPressed, button) && action != kKeyActionNone) {
                ApplyAction(action, true);
            }
        } else if (Released(now, before)) {
            if (!SendToMenus(kMsgMouseButtonReleased, button) && action != kKeyActionNone) {
                ApplyAction(action, false);
            }
        }
    }
    return false;
}

void CInput::ProcessMouseMovement()
{
    // The menus' cursor is where the player sees the pointer, so it takes each read whole: half of it
    // would leave the cursor short of where a click in this read was made.
    float read[2] = {static_cast<float>(m_currentMouse.lX), static_cast<float>(m_currentMouse.lY)};
    if (SendToMenus(kMsgMouseMoved, SMessageArg::InitPair(read))) {
        return;
    }
    // The mean of the last two reads smooths the aim.
    float movement[2] = {
        (static_cast<float>(m_previousMouse.lX) + read[0]) / 2.0f,
        (static_cast<float>(m_previousMouse.lY) + read[1]) / 2.0f,
    };
    if (m_bInvertMouse) {
        movement[1] = -movement[1];
    }
    CInputVehicle* vehicle = GetInputNeighbours().pWorld->GetLocalVehicle();
    if (vehicle) {
        vehicle->SetAimMovement(movement[0] * m_fMouseSensitivity, movement[1] * m_fMouseSensitivity);
    }
}

void CInput::ProcessKeyboard()
{
    const bool menusOpen = GetInputNeighbours().pMenus->AreOpen();
    if (m_bMenusWereOpen && !menusOpen) {
        ApplyKeysHeldThroughMenus();
    }
    m_bMenusWereOpen = menusOpen;
    for (std::int32_t code = 0; code < kKeyCount; ++code) {
        const EKeyAction action = m_pConfig ? m_pConfig->GetKeyAction(code) : kKeyActionNone;
        if (Pressed(m_currentKeys[code], m_previousKeys[code])) {
            // ESC stays with the menus while the player waits to spawn.
            if (code != DIK_ESCAPE && OpenSpawnMenuWhenWaiting()) {
                return;
            }
            if (SendToMenus(kMsgKeyPressed, code)) {
                continue;
            }
            if (action != kKeyActionNone) {
                ApplyAction(action, true);
            }
            if (m_bDebugKeys) {
                ApplyDeveloperKey(code);
            }
        } else if (Released(m_currentKeys[code], m_previousKeys[code])) {
            if (!SendToMenus(kMsgKeyReleased, code) && action != kKeyActionNone) {
                ApplyAction(action, false);
            }
        }
    }
}

void CInput::ApplyKeysHeldThroughMenus()
{
    if (!m_pConfig) {
        return;
    }
    // A key that went down in this very read still brings its own press.
    for (std::int32_t code = 0; code < kKeyCount; ++code) {
        const EKeyAction action = m_pConfig->GetKeyAction(code);
        if ((m_currentKeys[code] & kDown) && (m_previousKeys[code] & kDown) && IsHeldControl(action)) {
            ApplyAction(action, true);
        }
    }
}

void CInput::ApplyAction(EKeyAction action, bool pressed)
{
    CInputWorld& world = *GetInputNeighbours().pWorld;
    CInputVehicle* vehicle = world.GetLocalVehicle();
    if (!vehicle) {
        return;
    }
    switch (action) {
    case kKeyActionForward:
        vehicle->SetForward(pressed);
        break;
    case kKeyActionStop:
        vehicle->SetStop(pressed);
        break;
    case kKeyActionLeft:
        vehicle->SetSteerNegative(pressed, kFullSteer);
        break;
    case kKeyActionRight:
        vehicle->SetSteerPositive(pressed, kFullSteer);
        break;
    case kKeyActionFire:
        vehicle->SetFireButton(pressed);
        break;
    case kKeyActionEquipment:
        vehicle->SetEquipment(pressed);
        break;
    case kKeyActionShowMap:
        world.SetShowMap(pressed);
        break;
    case kKeyActionTurbo:
        vehicle->SetTurbo(pressed);
        break;
    case kKeyActionSuicide:
        vehicle->Suicide();
        break;
    case kKeyActionObjective:
        world.ClearHudMessage();
        CallScriptFunction("ShowCurrentObjectives");
        break;
    case kKeyActionNone:
        break;
    }
}

void CInput::ApplyDeveloperKey(int scanCode)
{
    SInputNeighbours& neighbours = GetInputNeighbours();
    switch (scanCode) {
    case DIK_F1:
        neighbours.pCameras->SelectPreviousView();
        break;
    case DIK_F2:
        neighbours.pCameras->SelectNextView();
        break;
    case DIK_F3:
        if (CInputVehicle* vehicle = neighbours.pWorld->GetLocalVehicle()) {
            neighbours.pCameras->SelectViewOfVehicle(vehicle);
        }
        break;
    case DIK_F4:
        neighbours.pAIDebug->ToggleRoadWarriorLines();
        break;
    case DIK_F5:
        neighbours.pMultiplayer->CycleStatisticsMode();
        break;
    case DIK_F6:
        neighbours.pMultiplayer->SelectNextPeer();
        break;
    case DIK_F7:
        neighbours.pWorld->ToggleDebugDisplay();
        break;
    case DIK_F8:
        neighbours.pAIDebug->ToggleKorvathLines();
        break;
    case DIK_F9:
        GetProfiler().bShowReport = !GetProfiler().bShowReport;
        break;
    default:
        break;
    }
}

CInput* GetInput()
{
    if (!g_pInput) {
        g_pInput = new (std::nothrow) CInput();
    }
    return g_pInput;
}

}  // namespace gd
