/*
 * Carries out what the menu animation asks for through label numbers, and sends the animation to
 * its next frame. OnMenuLabel turns a number into a scroll position or a named label, then tries
 * the tables and last the switch. Navigation labels mostly just store iPendingFrame, and buttons
 * whose work must wait store iPendingRequest. The "changeFrame" label runs HandlePendingRequest,
 * which does the waiting work and makes the jump. Requests that start or join a game stay pending
 * through the loading frames until OnLoadingFinished takes them.
 */
#include "base/config_system.h"
#include "engine/anim2d/animation2d.h"
#include "platform/crt/random.h"
#include "platform/fsound/fsound.h"
#include "presentation/ui/menu_neighbours.h"
#include "presentation/ui/ui_entity.h"
#include "skel/shell_dispatch.h"

#include <algorithm>

namespace gd {

namespace {

constexpr std::int32_t kLanServerPort = 6004;
constexpr std::int32_t kLanClientPort = 6005;
constexpr std::int32_t kLoadingCounterStart = 8;
constexpr std::int32_t kFullVolume = 255;
constexpr std::int32_t kTopScrollPosition = 99;
constexpr const char* kDefaultServerName = "KORVATH SERVER";
constexpr const char* kDefaultPlayerName = "UNNAMED PLAYER";
constexpr const char* kSpawnKeyMessage = "Press any key to enter the spawn menu";

// Holds the frame by name because its label number is known only at run time, through FrameLabel.
struct SFrameJump {
    EMenuLabel label;
    EMenuFrame frame;
};

// Navigation labels that only name the next frame.
constexpr SFrameJump kFrameJumps[] = {
    {kLabelNextCredits, kFrameCredits},
    {kLabelNextMultiplayerCreate, kFrameMultiplayerCreate},
    {kLabelNextMultiplayerServer, kFrameMultiplayerServer},
    {kLabelNextOptions, kFrameOptions},
    {kLabelNextPlayerSettings, kFramePlayerSettings},
    {kLabelNextEndGame, kFrameEndCurrentGame},
    {kLabelNextExitToWindows, kFrameExitToWindows},
    {kLabelNextSinglePlayer, kFrameSinglePlayer},
    {kLabelNextAudioVideo, kFrameAudioVideo},
    {kLabelNextControls, kFrameControls},
};

// Pressing the box only starts the capture and notes the action; no key is bound here.
struct SCapture {
    EMenuLabel label;
    EKeyAction action;
};

constexpr SCapture kCaptures[] = {
    {kLabelForwardBoxButton, kKeyActionForward}, {kLabelStopBoxButton, kKeyActionStop},
    {kLabelLeftBoxButton, kKeyActionLeft},       {kLabelRightBoxButton, kKeyActionRight},
    {kLabelFireBoxButton, kKeyActionFire},       {kLabelEquipmentBoxButton, kKeyActionEquipment},
    {kLabelShowMapBoxButton, kKeyActionShowMap}, {kLabelTurboBoxButton, kKeyActionTurbo},
    {kLabelSuicideButton, kKeyActionSuicide},    {kLabelObjectiveBoxButton, kKeyActionObjective},
};

struct SConfigSwitch {
    EMenuLabel label;
    const char* key;
    bool value;
};

constexpr SConfigSwitch kConfigSwitches[] = {
    {kLabelShowCrosshairOnButton, "showCrosshair", true},
    {kLabelShowCrosshairOffButton, "showCrosshair", false},
    {kLabelShowCrosshairInfoOnButton, "crosshairInfo", true},
    {kLabelShowCrosshairInfoOffButton, "crosshairInfo", false},
};

// Buttons whose action waits for "changeFrame".
constexpr EMenuLabel kRequests[] = {kLabelStartServerButton, kLabelNewGameButton, kLabelYesRestartLevelButton,
                                    kLabelYesEndCurrentGameButton, kLabelNextResumeGame};

// False as well when there is no configuration or the key cannot be read. The && order matters,
// since value is filled by the call before it is tested.
bool ConfigFlag(const char* key)
{
    bool value = false;
    CConfigSystem* config = GetConfigSystem();
    return config && config->GetElementBool(key, &value) && value;
}

// Starts from full volume, which is therefore the answer without a configuration.
int ConfigVolume()
{
    int volume = kFullVolume;
    if (CConfigSystem* config = GetConfigSystem()) {
        config->GetElementInt("audioVolume", &volume);
    }
    return volume;
}

void SetConfigBool(const char* key, bool value)
{
    if (CConfigSystem* config = GetConfigSystem()) {
        config->SetElementBool(key, value);
    }
}

}  // namespace

void CUIEntity::OnMenuLabel(std::int32_t label)
{
    // Without this check a negative number could match a table entry that is itself negative.
    if (label < 0) {
        return;
    }
    // The index of the matching entry is the scroll position itself.
    for (std::int32_t position = 0; position < kScrollLabelCount; ++position) {
        if (m_scrollLabels[position] == label) {
            ApplyScrollBar(position);
            return;
        }
    }
    // m_messageLabels is laid out in EMenuLabel order, so the index of the match is the label's
    // enum value; a match at index 4 is the label named "onExitbtn".
    const std::int32_t* found = std::find(std::begin(m_messageLabels), std::end(m_messageLabels), label);
    if (found == std::end(m_messageLabels)) {
        return;
    }
    const auto name = static_cast<EMenuLabel>(found - std::begin(m_messageLabels));
    SMenuNeighbours& neighbours = GetMenuNeighbours();
    CConfigSystem* config = GetConfigSystem();

    for (const SFrameJump& jump : kFrameJumps) {
        if (jump.label == name) {
            PlayClick();
            // Only noted here; the jump is made when HandlePendingRequest runs.
            iPendingFrame = FrameLabel(jump.frame);
            return;
        }
    }
    for (const SCapture& capture : kCaptures) {
        if (capture.label == name) {
            PlayClick();
            bKeyCapture = true;
            eCapturedAction = capture.action;
            return;
        }
    }
    for (const SConfigSwitch& option : kConfigSwitches) {
        if (option.label == name) {
            PlayClick();
            SetConfigBool(option.key, option.value);
            return;
        }
    }
    if (std::find(std::begin(kRequests), std::end(kRequests), name) != std::end(kRequests)) {
        PlayClick();
        // Kept as the animation's label number, not the enum value, so later comparisons go
        // through MessageLabel.
        iPendingRequest = label;
        return;
    }

    switch (name) {
    case kLabelButtonOver:
        if (m_pAudio) {
            m_pAudio->PlayUISound("ui/menuhover.wav");
        }
        break;
    case kLabelRefreshListButton:
        PlayClick();
        if (iPage == kPageServerList) {
            neighbours.pMultiplayer->SearchLanServers(kLanServerPort, kLanClientPort);
        }
        break;
    case kLabelBackButton:
        PlayClick();
        // Back reloads the key bindings, whereas the apply button saves them.
        if (iPage == kPageControls && config) {
            config->LoadKeyBindings();
        }
        break;
    case kLabelMultiplayerPageOn:
        // The page is set up only on entry, so a repeated "on" label does not start another
        // search. The other pages with this check work the same way.
        if (iPage != kPageServerList) {
            neighbours.pMultiplayer->SearchLanServers(kLanServerPort, kLanClientPort);
            fClick[0] = 0.0f;
            fClick[1] = 0.0f;
            iPage = kPageServerList;
        }
        break;
    case kLabelMultiplayerPageOff:
        // Acts only while this page is still current, so an "off" label that arrives after another
        // page's "on" does not clear the new page.
        if (iPage == kPageServerList) {
            iPage = kPageNone;
        }
        break;
    case kLabelMultiplayerCreatePageOn:
        if (iPage != kPageServerName) {
            iPage = kPageServerName;
            strServerNameBox = neighbours.pMultiplayer->GetServerName();
        }
        break;
    case kLabelMultiplayerCreatePageOff:
        if (iPage == kPageServerName) {
            CommitServerName();
            iPage = kPageNone;
        }
        break;
    case kLabelServerNameBoxButton:
        PlayClick();
        // Starts editing only on the page that owns the box, and never ends an edit already under
        // way.
        bTextEditing = bTextEditing || iPage == kPageServerName;
        break;
    case kLabelPlayerSettingsPageOn:
        if (iPage != kPagePlayerName) {
            iPage = kPagePlayerName;
            strPlayerNameBox = neighbours.pMultiplayer->GetPlayerName();
            // Only the switched-on look is posted; with the flag off the object is left at the
            // keyframe it has.
            if (ConfigFlag("showCrosshair")) {
                SetObjectLook(kObjectCrossHair, 1);
            }
            if (ConfigFlag("crosshairInfo")) {
                SetObjectLook(kObjectCrossHairInfo, 1);
            }
        }
        break;
    case kLabelPlayerSettingsPageOff:
        if (iPage == kPagePlayerName) {
            CommitPlayerName();
            iPage = kPageNone;
        }
        break;
    case kLabelPlayerNameButton:
        PlayClick();
        bTextEditing = bTextEditing || iPage == kPagePlayerName;
        break;
    case kLabelVehicleSelectionPageOn:
        OnSelectionPageOn();
        break;
    case kLabelVehicleSelectionPageOff:
        OnSelectionPageOff();
        break;
    case kLabelVehicleLeftButton:
        PlayClick();
        PreviousVehicleClass();
        break;
    case kLabelVehicleRightButton:
        PlayClick();
        NextVehicleClass();
        break;
    case kLabelMostNeedButton:
        PlayClick();
        MostNeededVehicleClass();
        break;
    case kLabelSpawnButton:
        PlayClick();
        // The frame changes at once, but the spawn itself waits in iPendingRequest for
        // HandlePendingRequest.
        iPendingRequest = label;
        iPendingFrame = FrameLabel(kFrameSelectionOff);
        GotoFrame(iPendingFrame);
        break;
    case kLabelCancelButton:
        PlayClick();
        CancelSelection();
        break;
    case kLabelConfigOn:
        if (iPage != kPageControls) {
            iPage = kPageControls;
            const bool invert = ConfigFlag("invertMouse");
            // Brings the input in line with the stored flag, so that the box and the mouse agree
            // when the page opens.
            neighbours.pInput->SetInvertMouse(invert);
            if (invert) {
                SetObjectLook(kObjectInvertY, 1);
            }
            SetObjectLook(kObjectMouseSensScrollBar,
                          static_cast<std::int32_t>(25.0f * neighbours.pInput->GetMouseSensitivity() - 0.1f));
        }
        break;
    case kLabelConfigOff:
        if (iPage == kPageControls) {
            iPage = kPageNone;
        }
        break;
    case kLabelInvertYOnButton:
    case kLabelInvertYOffButton:
        PlayClick();
        // The input gets the change for the running game; the configuration gets it because this
        // page reads the flag from there when it next opens.
        neighbours.pInput->SetInvertMouse(name == kLabelInvertYOnButton);
        SetConfigBool("invertMouse", name == kLabelInvertYOnButton);
        break;
    case kLabelApplyControlsButton:
        PlayClick();
        if (config) {
            config->SaveKeyBindings();
        }
        break;
    case kLabelDefaultControlsButton:
        PlayClick();
        if (config) {
            config->SetDefaultBindings();
        }
        break;
    case kLabelAudioVideoOn:
        // The inverse of the volume scroll, in whole numbers: 255 gives 99 and 128 gives 49.
        // Volume 0 would give -1, which the maximum raises to 0.
        SetObjectLook(kObjectAudioVolumeScrollBar, std::max(0, ConfigVolume() * 100 / kFullVolume - 1));
        break;
    case kLabelApplyAudioVideoButton:
        PlayClick();
        if (config) {
            config->SaveConfig();
        }
        break;
    case kLabelDefaultAudioVideoButton:
        PlayClick();
        SetObjectLook(kObjectAudioVolumeScrollBar, kTopScrollPosition);
        FSOUND_SetSFXMasterVolume(kFullVolume);
        if (config) {
            config->SetElementInt("audioVolume", kFullVolume);
            config->SetElementInt("gamma", 0);
        }
        break;
    case kLabelMouseSensScrollOn:
    case kLabelMouseSensScrollOff:
        // Both scroll bars send the same position labels, so this flag and bVolumeScroll tell
        // ApplyScrollBar which bar is meant.
        bSensitivityScroll = name == kLabelMouseSensScrollOn;
        break;
    case kLabelAudioVolScrollOn:
    case kLabelAudioVolScrollOff:
        bVolumeScroll = name == kLabelAudioVolScrollOn;
        break;
    case kLabelLaunchButton:
        PlayClick();
        ShowIntro();
        break;
    case kLabelJoinGameButton:
        PlayClick();
        if (!strSelectedServer.empty()) {
            iPendingRequest = label;
            if (iPage == kPageServerList) {
                iPage = kPageNone;
            }
            iPendingFrame = FrameLabel(kFrameLoading);
            // Called directly instead of waiting for "changeFrame". The join request matches no
            // branch there, so the call picks a loading picture, jumps to the loading frame and
            // leaves the request for OnLoadingFinished.
            HandlePendingRequest();
        }
        break;
    case kLabelNextMain:
        iPendingFrame = FrameLabel(kFrameMain);
        iSelectedSpawn = 0;
        iHoveredSpawn = -1;
        strEndText.clear();
        break;
    case kLabelNextMainInGame:
        iPendingFrame = FrameLabel(kFrameMainInGame);
        break;
    case kLabelNextCurrentMain:
        // The same label leads to either main menu, depending on whether the menu state is the
        // main one.
        iPendingFrame = FrameLabel(iMenuState == kMenuMain ? kFrameMain : kFrameMainInGame);
        break;
    case kLabelNextExiting:
        iPendingFrame = FrameLabel(kFrameExiting);
        break;
    case kLabelNextLoading:
        StopBackgroundMusic();
        // A jump to the selection frame that is already pending takes precedence over the loading
        // frame.
        if (iPendingFrame != FrameLabel(kFrameSelection)) {
            iPendingFrame = FrameLabel(kFrameLoading);
        }
        break;
    case kLabelNextDeactivate:
        CloseMenu();
        break;
    case kLabelChangeFrame:
        HandlePendingRequest();
        break;
    case kLabelLastLoadingFrame:
        // Set before the call, so the main menu is already the next frame when OnLoadingFinished
        // returns early, for instance because the chosen server is gone.
        iPendingFrame = FrameLabel(kFrameMain);
        OnLoadingFinished();
        break;
    case kLabelQuit:
        ShellDispatchEvent(kEventQuitRequest, nullptr);
        break;
    default:
        // The rest act through the animation's own message lists.
        break;
    }
}

// Applies one position and clears the flag, so each further change needs a new "scroll on" label.
// A position that arrives with neither flag set is ignored.
void CUIEntity::ApplyScrollBar(std::int32_t position)
{
    if (bSensitivityScroll) {
        // Position 0 gives a sensitivity of 0.1 and position 99 gives 4.06.
        GetMenuNeighbours().pInput->SetMouseSensitivity(0.04f * static_cast<float>(position) + 0.1f);
        bSensitivityScroll = false;
    } else if (bVolumeScroll) {
        // The fraction is cut off: position 50 gives 127 and position 99 gives 252.
        const auto volume = static_cast<int>(static_cast<float>(position) * 0.01f * 255.0f);
        FSOUND_SetSFXMasterVolume(volume);
        if (CConfigSystem* config = GetConfigSystem()) {
            config->SetElementInt("audioVolume", volume);
        }
        bVolumeScroll = false;
    }
}

void CUIEntity::SetObjectLook(EMenuObject object, std::int32_t keyframe)
{
    // An object the menu lacks would turn the message on whatever sub-animation is current.
    if (m_objectLabels[object] >= 0) {
        PostToAnimation(ox::kMessage2DGoToFrame, m_objectLabels[object], keyframe);
    }
}

void CUIEntity::StepObjectBack(EMenuObject object)
{
    if (m_objectLabels[object] >= 0) {
        PostToAnimation(ox::kMessage2DPreviousFrame, m_objectLabels[object], 0);
    }
}

// At most one branch runs, and requests are tested before frames. A request without a branch here
// stays pending, and the frame tests then decide.
void CUIEntity::HandlePendingRequest()
{
    SMenuNeighbours& neighbours = GetMenuNeighbours();
    const std::int32_t request = iPendingRequest;
    // The test for a non-negative request keeps the idle value -1 from equalling a label number
    // that is negative too.
    if (request >= 0 && request == MessageLabel(kLabelNextResumeGame)) {
        // Cleared before the work starts, so that a call leading back here cannot run the request
        // twice.
        iPendingRequest = -1;
        if (bGameBegun) {
            CloseMenu();
            // Back in a game without a living vehicle, the player is told to press a key and the
            // input is set to wait for it.
            if (neighbours.pWorld->GetLocalVehicle() != kLocalVehicleAlive) {
                neighbours.pWorld->AddHudMessage(kSpawnKeyMessage);
                neighbours.pInput->SetWaitSpawnKey(true);
            }
        } else {
            OpenSpawnMenu();
        }
    } else if (request >= 0 && request == MessageLabel(kLabelYesEndCurrentGameButton)) {
        iPendingRequest = -1;
        FSOUND_StopSound(FSOUND_ALL);
        neighbours.pGame->EndGame(false, 0.0f);
        iMenuState = kMenuMain;
    } else if (request >= 0 && request == MessageLabel(kLabelYesRestartLevelButton)) {
        iPendingRequest = -1;
        CloseMenu();
    } else if (request >= 0 && request == MessageLabel(kLabelSpawnButton)) {
        iPendingRequest = -1;
        SpawnAtSelectedPoint();
    } else if (iPendingFrame >= 0 && iPendingFrame == FrameLabel(kFrameMain)) {
        StartBackgroundMusic();
        iMenuState = kMenuMain;
    } else if (iPendingFrame >= 0 && iPendingFrame == FrameLabel(kFrameLoading)) {
        PickLoadingPicture();
    }
    // Read again after the branches, so that a frame set by the work above is followed as well.
    if (iPendingFrame >= 0) {
        GotoFrame(iPendingFrame);
        iPendingFrame = -1;
    }
}

void CUIEntity::PickLoadingPicture()
{
    // After a pick the counter needs eight more calls to return to 8, so a picture stays for nine
    // loadings and the tenth picks anew.
    if (iLoadingCounter == kLoadingCounterStart) {
        // An empty list would make the remainder below a division by zero.
        if (!m_vecLoadingPictures.empty()) {
            iLoadingPicture = crt::Random() % static_cast<int>(m_vecLoadingPictures.size());
        }
        iLoadingCounter = 0;
    } else {
        ++iLoadingCounter;
    }
}

void CUIEntity::OnLoadingFinished()
{
    SMenuNeighbours& neighbours = GetMenuNeighbours();
    const std::int32_t request = iPendingRequest;
    // The last loading frame can be reached with nothing waiting.
    if (request < 0) {
        return;
    }
    if (request == MessageLabel(kLabelStartServerButton)) {
        iPendingRequest = -1;
        neighbours.pGame->StartServer();
    } else if (request == MessageLabel(kLabelNewGameButton)) {
        iPendingRequest = -1;
        // Makes a later resume request open the spawn menu instead of just closing the menu.
        bGameBegun = false;
        neighbours.pGame->StartSinglePlayer();
    } else if (request == MessageLabel(kLabelJoinGameButton)) {
        iPendingRequest = -1;
        if (strSelectedServer.empty()) {
            return;
        }
        std::vector<SMenuServer> servers;
        // Points into servers, which must stay unchanged until JoinServer has the address. If
        // several entries share the key, the last one is used.
        const SMenuServer* listed = nullptr;
        if (neighbours.pMultiplayer->GetServerList(&servers)) {
            for (const SMenuServer& server : servers) {
                if (server.strKey == strSelectedServer) {
                    listed = &server;
                }
            }
        }
        // The chosen server has left the list, so the choice is dropped and joining needs a new
        // one.
        if (!listed) {
            strSelectedServer.clear();
            return;
        }
        iMenuState = kMenuJoining;
        neighbours.pGame->JoinServer(listed->strAddress);
    }
}

// Does nothing unless the box was being edited, so just visiting the page does not set the name
// again. An empty box falls back to the default name.
void CUIEntity::CommitServerName()
{
    if (!bTextEditing) {
        return;
    }
    bTextEditing = false;
    if (strServerNameBox.empty()) {
        strServerNameBox = kDefaultServerName;
    }
    GetMenuNeighbours().pMultiplayer->SetServerName(strServerNameBox);
}

void CUIEntity::CommitPlayerName()
{
    if (!bTextEditing) {
        return;
    }
    bTextEditing = false;
    if (strPlayerNameBox.empty()) {
        strPlayerNameBox = kDefaultPlayerName;
    }
    SMenuNeighbours& neighbours = GetMenuNeighbours();
    neighbours.pMultiplayer->SetPlayerName(strPlayerNameBox);
    // The name is also given to the local vehicle, which the world holds apart from the
    // multiplayer settings.
    neighbours.pWorld->SetLocalVehicleName(strPlayerNameBox);
}

}  // namespace gd
