/*
 * Joins the lower layers to the game by handing them function pointers and adapter objects to
 * call. InstallGameWiring builds the configuration calls and the adapters as function-local
 * statics on its first run, so the addresses it gives out stay valid until static destruction at
 * exit. The functions and adapters defined here keep no state: they look up the game or the input
 * when called, and asking for the input may create it.
 */
#include "game/game_wiring.h"

#include "ai/ai_debug_keys.h"
#include "base/config_calls.h"
#include "base/input_neighbours.h"
#include "game/game.h"
#include "game/game_for_network.h"
#include "game/input.h"
#include "game/menus_for_game.h"
#include "game/multiplayer_for_input.h"
#include "game/multiplayer_for_world.h"
#include "game/world_for_input.h"
#include "game/world_for_menus.h"
#include "net/multiplayer.h"
#include "presentation/audio/audio_neighbours.h"
#include "presentation/ui/ui_entity.h"
#include "script/api/script_api.h"
#include "script/config_script_calls.h"
#include "script/scripting.h"
#include "world/level_loading_steps.h"
#include "world/world_audio_entities.h"
#include "world/world_cameras.h"
#include "world/world_effects.h"
#include "world/world_frame_rate.h"
#include "world/world_game.h"
#include "world/world_hud.h"
#include "world/world_network.h"

#include <string>

namespace gd {
namespace {

// Without an input (no memory for it) the settings a new input starts with stand in.
float InputMouseSensitivity()
{
    const CInput* input = GetInput();
    // The fallback asks the default table, not the installed one, whose entry is this function and
    // would call itself without end.
    return input ? input->GetMouseSensitivity() : DefaultConfigCalls().getMouseSensitivity();
}

bool InputInvertMouse()
{
    const CInput* input = GetInput();
    return input ? input->GetInvertMouse() : DefaultConfigCalls().getInvertMouse();
}

void SetInputMouseProperties(float sensitivity, bool invert)
{
    CInput* input = GetInput();
    if (!input) {
        return;
    }
    input->SetMouseSensitivity(sensitivity);
    input->SetInvertMouse(invert);
}

// The audio system pauses a single-player game's sounds behind the menus and leaves them alone
// while the game ends.
class CAudioGameState : public CAudioGame {
public:
    // The state is a single value, so a single-player game that is ending no longer counts as
    // single-player here.
    bool IsSinglePlayer() const override { return GetGame().GetState() == kGameStateSinglePlayer; }
    bool IsEnding() const override { return GetGame().GetState() == kGameStateEnding; }
};

// The world's script operations end the game and name the keys of actions.
class CGameForWorld : public CWorldGame {
public:
    void EndGame(bool immediate, float countdown) override { GetGame().EndGame(immediate, countdown); }
    std::string GetActionKeyName(EKeyAction action) const override
    {
        const CInput* input = GetInput();
        const char* name = input ? input->GetActionKeyName(action) : nullptr;
        // A std::string must not be built from a null pointer, so a missing input or name becomes
        // empty text.
        return name ? name : "";
    }
    void WaitForSpawnKey() override
    {
        if (CInput* input = GetInput()) {
            // The input clears this flag itself when a press opens the spawn menu, which also
            // needs a level, closed menus and more than kSpawnMenuDelaySeconds since the death.
            input->SetWaitSpawnKey(true);
        }
    }
};

bool ShowGameLoadingStep(const char* step)
{
    return GetGame().ShowLoadingStep(step);
}

int GameFramesPerSecond()
{
    return GetGame().GetFramesPerSecond();
}

SConfigCalls MakeConfigCalls()
{
    // The order decides who wins: the defaults fill the table, the script calls replace theirs,
    // and the three input functions go in last.
    SConfigCalls calls = DefaultConfigCalls();
    FillConfigScriptCalls(calls);
    calls.getMouseSensitivity = &InputMouseSensitivity;
    calls.getInvertMouse = &InputInvertMouse;
    calls.setMouseProperties = &SetInputMouseProperties;
    return calls;
}

}  // namespace

void InstallGameWiring()
{
    static const SConfigCalls configCalls = MakeConfigCalls();
    static CAIDebugKeys aiDebugKeys([] { return GetMultiplayer().IsAuthority(); });
    GetScripting().SetRegistration(&RegisterScriptClasses);
    SetConfigCalls(&configCalls);
    static CAudioGameState audioGameState;
    static CWorldAudioEntities audioEntities;
    static CMultiplayerForWorld multiplayerForWorld;
    static CWorldCameras worldCameras;
    SetWorldNetwork(&multiplayerForWorld);
    static CGameForNetwork gameForNetwork;
    SetMultiplayerGame(&gameForNetwork);
    SetLevelLoadingStepCall(&ShowGameLoadingStep);
    SetFramesPerSecondCall(&GameFramesPerSecond);
    GetInputNeighbours().pAIDebug = &aiDebugKeys;
    static CMultiplayerForInput multiplayerKeys;
    GetInputNeighbours().pMultiplayer = &multiplayerKeys;
    GetAudioNeighbours().pGame = &audioGameState;
    GetAudioNeighbours().pEntities = &audioEntities;
    SetCameraWorld(&worldCameras);
    static CWorldHud worldHud;
    SetHudWorld(&worldHud);
    static CWorldEffects worldEffects;
    SetEffectNeighbours(&worldEffects);
    static CGameForWorld gameForWorld;
    SetWorldGame(&gameForWorld);
    static CGameForMenus gameForMenus;
    static CWorldForMenus worldForMenus;
    static CInputForMenus inputForMenus;
    static CMultiplayerForMenus multiplayerForMenus;
    // The braces fill the struct by position, so this order must match that of its members.
    GetMenuNeighbours() = {&gameForMenus, &worldForMenus, &inputForMenus, &multiplayerForMenus};
    // The input uses pMenus and pWorld without a null check, and even a poll with no change sends
    // the menus a mouse message, so both must be set before the first poll.
    GetInputNeighbours().pMenus = &GetUIEntity();
    static CWorldForInput worldForInput;
    GetInputNeighbours().pWorld = &worldForInput;
}

}  // namespace gd
