#include "game/game_wiring.h"

#include "base/config_calls.h"
#include "game/input.h"
#include "script/api/script_api.h"
#include "script/config_script_calls.h"
#include "script/scripting.h"

namespace gd {
namespace {

// Without an input (no memory for it) the settings a new input starts with stand in.
float InputMouseSensitivity()
{
    const CInput* input = GetInput();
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

SConfigCalls MakeConfigCalls()
{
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
    GetScripting().SetRegistration(&RegisterScriptClasses);
    SetConfigCalls(&configCalls);
}

}  // namespace gd
