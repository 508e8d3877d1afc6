/*
 * Turns the menu's enumeration values into strings by plain indexing, with one table each for
 * labels, frames, objects and textures, and a generated set for the scroll positions. A string's
 * place in its table is its enum value, so table and enumeration must change together and in the
 * same order. The static assertions compare only the counts, so two swapped entries would still
 * build. The lookups check no range: a caller must pass a value from 0 to below the matching
 * count. The returned pointers stay valid for the rest of the run and are not the caller's to
 * free.
 */
#include "presentation/ui/menu_labels.h"

#include <array>
#include <cstdio>

namespace gd {

namespace {

// A name inserted in the middle shifts those after it, so the enumerator has to go in at the same
// place. For example, value 4 answers "onExitbtn".
constexpr const char* kLabelNames[] = {
    "onMultiplayerServerbtn",
    "onSinglePlayerbtn",
    "onOptionsbtn",
    "onCreditsbtn",
    "onExitbtn",
    "onLaunchbtn",
    "onResumeGamebtn",
    "onEndGamebtn",
    "onButtonOver",
    "onJoinGamebtn",
    "onCreateGamebtn",
    "onRefreshListbtn",
    "onTextBoxServerNamebtn",
    "onStartServerbtn",
    "onBackbtn",
    "onYesRestartLevelbtn",
    "onNoRestartLevelbtn",
    "onYesEndCurrentGamebtn",
    "onNoEndCurrentGamebtn",
    "onYesExitToWindowbtn",
    "onNoExitToWindowsbtn",
    "onNewGamebtn",
    "onPlayerSettingsbtn",
    "onAudioVideobtn",
    "onControlsbtn",
    "onPlayerNamebtn",
    "onShowCrosshairOnbtn",
    "onShowCrosshairOffbtn",
    "onShowCrosshairInfoOnbtn",
    "onShowCrosshairInfoOffbtn",
    "onVehicleLeftbtn",
    "onVehicleRightbtn",
    "onMostNeedbtn",
    "onSpawnbtn",
    "onCancelbtn",
    "nxfrMultiplayerServer",
    "nxfrSinglePlayer",
    "nxfrOptions",
    "nxfrCredits",
    "nxfrExitToWindows",
    "nxfrMultiplayerCreate",
    "nxfrPlayerSettings",
    "nxfrAudioVideo",
    "nxfrControls",
    "nxfrEndGame",
    "nxfrExiting",
    "nxfrLoading",
    "nxfrMain",
    "nxfrMainIG",
    "nxfrDeactivate",
    "nxfrCurrentMain",
    "changeFrame",
    "nxfrResumeGame",
    "lastLoadingFrame",
    "MultiplayerPageOn",
    "MultiplayerPageOff",
    "MultiplayerCreatePageOn",
    "MultiplayerCreatePageOff",
    "PlayerSettingsPageOn",
    "PlayerSettingsPageOff",
    "VehicleSelectionPageOn",
    "VehicleSelectionPageOff",
    "QUIT",
    "ConfigOn",
    "ConfigOff",
    "onTextBoxForwardbtn",
    "onTextBoxStopbtn",
    "onTextBoxLeftbtn",
    "onTextBoxRightbtn",
    "onTextBoxFirebtn",
    "onTextBoxEquipmentbtn",
    "onTextBoxTurbobtn",
    "onTextBoxShowMapbtn",
    "onSuicidebtn",
    "onTextBoxObjectivebtn",
    "onCheckBoxInvertYOnbtn",
    "onCheckBoxInvertYOffbtn",
    "onSetToDefaultsControlsbtn",
    "onApplyChangesControlsbtn",
    "onAudioVideoOn",
    "onAudioVideoOff",
    "onSetToDefaultsAudioVideobtn",
    "onApplyChangesAudioVideobtn",
    "onMouseSensScrollOn",
    "onMouseSensScrollOff",
    "onAudioVolScrollOn",
    "onAudioVolScrollOff",
};
// The array takes its length from its initialiser, so a forgotten name shortens it and stops the
// build here. Without the check the last enum value would read past the end.
static_assert(std::size(kLabelNames) == kMenuLabelCount);

constexpr const char* kFrameNames[] = {
    "frIntro",
    "frSplash",
    "frMain",
    "frMainIG",
    "frMultiplayerServer",
    "frOptions",
    "frMultiplayerCreate",
    "frSinglePlayer",
    "frPlayerSettings",
    "frAudioVideo",
    "frControls",
    "frExitToWindows",
    "frRestartLevel",
    "frEndCurrentGame",
    "frCredits",
    "frExiting",
    "frLoading",
    "frConnectionFailed",
    "frServerDisconnected",
    "frSelection",
    "frSelectionOff",
    "frFailed",
    "frSuccessful",
};
static_assert(std::size(kFrameNames) == kMenuFrameCount);

// The slashes at both ends are part of the names.
constexpr const char* kObjectNames[] = {
    "/CrossHair/",          "/CrossHairInfo/",   "/InvertY/",     "/AudioVolumeScrollBar/",
    "/MouseSensScrollBar/", "/SelectedVehicle/", "/SpawnButton/",
};
static_assert(std::size(kObjectNames) == kMenuObjectCount);

constexpr const char* kTextureNames[] = {
    "L_Spawn.png",           "L_Spawn_Selected.png",
    "M_Spawn.png",           "M_Spawn_Selected.png",
    "M_Spawn_Disabled.png",  "H_Spawn.png",
    "H_Spawn_Selected.png",  "H_Spawn_Disabled.png",
    "mapbarrels.png",        "MapBarrelsCaptured.png",
    "mapbarrelsburning.png", "spawn-bar.png",
    "korvath.png",
};
static_assert(std::size(kTextureNames) == kMenuTextureCount);

// "onScrollbar001" and so on: 14 characters and the terminator.
using ScrollName = std::array<char, 16>;

// Positions count from 0 but the names from 1: position 0 becomes "onScrollbar001" and position 24
// "onScrollbar025". The size given to snprintf keeps a longer number from running over the array;
// it would be cut short instead.
std::array<ScrollName, kScrollLabelCount> MakeScrollNames()
{
    std::array<ScrollName, kScrollLabelCount> names{};
    for (std::int32_t i = 0; i < kScrollLabelCount; ++i) {
        std::snprintf(names[i].data(), names[i].size(), "onScrollbar%03d", i + 1);
    }
    return names;
}

}  // namespace

const char* MenuLabelName(EMenuLabel label)
{
    return kLabelNames[label];
}

const char* MenuFrameName(EMenuFrame frame)
{
    return kFrameNames[frame];
}

const char* MenuObjectName(EMenuObject object)
{
    return kObjectNames[object];
}

const char* MenuTextureName(EMenuTexture texture)
{
    return kTextureNames[texture];
}

const char* ScrollLabelName(std::int32_t position)
{
    // Built on the first call and kept in a static, because the caller receives a pointer into it.
    static const std::array<ScrollName, kScrollLabelCount> names = MakeScrollNames();
    return names[position].data();
}

}  // namespace gd
