/*
 * Gives the menu code numbered handles for the strings that the menu animation and the texture
 * manager know. CUIEntity::LookUpLabels walks the label, frame and object enums from 0 up to their
 * count, asks for each name and keeps the animation's own label index at the same position in an
 * array. CUIEntity::Init fills its texture array from the texture enum in the same way. Enum
 * order, name order and array position therefore have to agree.
 */
#pragma once

#include <cstdint>

// The names the menus look up in the menu animation, and the textures they draw with. The enums
// follow the lookup order of the name tables in menu_labels.cpp.
namespace gd {

// Message labels (type 6).
enum EMenuLabel : std::int32_t {
    // The values start at 0 without gaps, because LookUpLabels casts its loop counter straight to
    // this enum. A label added in the middle moves those after it, and its name has to go in at
    // the same place.
    kLabelMultiplayerServerButton,
    kLabelSinglePlayerButton,
    kLabelOptionsButton,
    kLabelCreditsButton,
    kLabelExitButton,
    kLabelLaunchButton,
    kLabelResumeGameButton,
    kLabelEndGameButton,
    kLabelButtonOver,
    kLabelJoinGameButton,
    kLabelCreateGameButton,
    kLabelRefreshListButton,
    kLabelServerNameBoxButton,
    kLabelStartServerButton,
    kLabelBackButton,
    kLabelYesRestartLevelButton,
    kLabelNoRestartLevelButton,
    kLabelYesEndCurrentGameButton,
    kLabelNoEndCurrentGameButton,
    kLabelYesExitToWindowButton,
    kLabelNoExitToWindowsButton,
    kLabelNewGameButton,
    kLabelPlayerSettingsButton,
    kLabelAudioVideoButton,
    kLabelControlsButton,
    kLabelPlayerNameButton,
    kLabelShowCrosshairOnButton,
    kLabelShowCrosshairOffButton,
    kLabelShowCrosshairInfoOnButton,
    kLabelShowCrosshairInfoOffButton,
    kLabelVehicleLeftButton,
    kLabelVehicleRightButton,
    kLabelMostNeedButton,
    kLabelSpawnButton,
    kLabelCancelButton,
    kLabelNextMultiplayerServer,
    kLabelNextSinglePlayer,
    kLabelNextOptions,
    kLabelNextCredits,
    kLabelNextExitToWindows,
    kLabelNextMultiplayerCreate,
    kLabelNextPlayerSettings,
    kLabelNextAudioVideo,
    kLabelNextControls,
    kLabelNextEndGame,
    kLabelNextExiting,
    kLabelNextLoading,
    kLabelNextMain,
    kLabelNextMainInGame,
    kLabelNextDeactivate,
    kLabelNextCurrentMain,
    kLabelChangeFrame,
    kLabelNextResumeGame,
    kLabelLastLoadingFrame,
    kLabelMultiplayerPageOn,
    kLabelMultiplayerPageOff,
    kLabelMultiplayerCreatePageOn,
    kLabelMultiplayerCreatePageOff,
    kLabelPlayerSettingsPageOn,
    kLabelPlayerSettingsPageOff,
    kLabelVehicleSelectionPageOn,
    kLabelVehicleSelectionPageOff,
    kLabelQuit,
    kLabelConfigOn,
    kLabelConfigOff,
    kLabelForwardBoxButton,
    kLabelStopBoxButton,
    kLabelLeftBoxButton,
    kLabelRightBoxButton,
    kLabelFireBoxButton,
    kLabelEquipmentBoxButton,
    kLabelTurboBoxButton,
    kLabelShowMapBoxButton,
    kLabelSuicideButton,
    kLabelObjectiveBoxButton,
    kLabelInvertYOnButton,
    kLabelInvertYOffButton,
    kLabelDefaultControlsButton,
    kLabelApplyControlsButton,
    kLabelAudioVideoOn,
    kLabelAudioVideoOff,
    kLabelDefaultAudioVideoButton,
    kLabelApplyAudioVideoButton,
    kLabelMouseSensScrollOn,
    kLabelMouseSensScrollOff,
    kLabelAudioVolScrollOn,
    kLabelAudioVolScrollOff,
    // One past the last label and so the number of them: 87, for values 0 to 86. It bounds the
    // lookup loop and is not a label itself.
    kMenuLabelCount
};

// The scroll-bar labels "onScrollbar001" to "onScrollbar100": positions 0 to 99.
constexpr std::int32_t kScrollLabelCount = 100;

// Frame labels (type 2).
enum EMenuFrame : std::int32_t {
    kFrameIntro,
    kFrameSplash,
    kFrameMain,
    kFrameMainInGame,
    kFrameMultiplayerServer,
    kFrameOptions,
    kFrameMultiplayerCreate,
    kFrameSinglePlayer,
    kFramePlayerSettings,
    kFrameAudioVideo,
    kFrameControls,
    kFrameExitToWindows,
    kFrameRestartLevel,
    kFrameEndCurrentGame,
    kFrameCredits,
    kFrameExiting,
    kFrameLoading,
    kFrameConnectionFailed,
    kFrameServerDisconnected,
    kFrameSelection,
    kFrameSelectionOff,
    kFrameFailed,
    kFrameSuccessful,
    // 23, for frames 0 to 22.
    kMenuFrameCount
};

// Scene objects (type 1) whose look the menus set.
enum EMenuObject : std::int32_t {
    // SetObjectLook takes one of these with a number for the look: the selected vehicle gets its
    // class, the spawn button 0 or 1.
    kObjectCrossHair,
    kObjectCrossHairInfo,
    kObjectInvertY,
    kObjectAudioVolumeScrollBar,
    kObjectMouseSensScrollBar,
    kObjectSelectedVehicle,
    kObjectSpawnButton,
    kMenuObjectCount
};

// The textures of the spawn selection.
enum EMenuTexture : std::int32_t {
    // Light has a plain and a selected picture, while medium and heavy have a disabled one as
    // well, so an index cannot be worked out as class times three. kSelectedIcons lists the
    // selected ones by spawn type instead.
    kTextureLightSpawn,
    kTextureLightSpawnSelected,
    kTextureMediumSpawn,
    kTextureMediumSpawnSelected,
    kTextureMediumSpawnDisabled,
    kTextureHeavySpawn,
    kTextureHeavySpawnSelected,
    kTextureHeavySpawnDisabled,
    kTextureMapBarrels,
    kTextureMapBarrelsCaptured,
    kTextureMapBarrelsBurning,
    kTextureSpawnBar,
    kTextureKorvath,
    kMenuTextureCount
};

// The count values lie one past the last name, so they are not arguments for these functions.
const char* MenuLabelName(EMenuLabel label);
const char* MenuFrameName(EMenuFrame frame);
const char* MenuObjectName(EMenuObject object);
const char* MenuTextureName(EMenuTexture texture);
// "onScrollbar001" for position 0, to "onScrollbar100".
const char* ScrollLabelName(std::int32_t position);

}  // namespace gd
