#pragma once

#include "base/key_action.h"

#include <array>
#include <cstdint>
#include <string>

namespace gd {

// The program's settings. Options live in a table kept by the configuration script and are read and
// written one at a time through the script functions "GetElement", "SetElement" and "SaveConfig",
// reached through the configuration's call table (base/config_calls.h), as are the mouse settings.
// Key and mouse bindings live here, in two tables from a scan code or a mouse button to a key action;
// a binding script fills them by calling SetKey, SetMouse and SetMouseProperties, and SaveKeyBindings
// writes that script back. An action other than none is bound to at most one slot of both tables.
class CConfigSystem {
public:
    static constexpr unsigned int kKeySlots = 256;
    static constexpr unsigned int kMouseSlots = 8;

    // Runs "./scripts/UserConfig.lua", else "./scripts/DefaultConfig.lua"; false when both fail.
    bool LoadConfig();
    // Has the configuration script write the options to "./scripts/UserConfig.lua".
    void SaveConfig();

    // False at once for a null `out`. Otherwise asks the script for the option and reads the script
    // global "currentElement"; false, with `out` unchanged, when it holds no value of the kind.
    bool GetElementInt(const std::string& name, int* out);
    bool GetElementFloat(const std::string& name, float* out);
    bool GetElementBool(const std::string& name, bool* out);
    bool GetElementString(const std::string& name, std::string* out);

    void SetElementString(const std::string& name, const std::string& value);
    void SetElementInt(const std::string& name, int value);
    void SetElementFloat(const std::string& name, float value);
    void SetElementBool(const std::string& name, bool value);

    // Runs "./scripts/UserKeyBindings.lua", else "./scripts/DefaultKeyBindings.lua", then the script
    // functions "LoadKeys" and "LoadMouse" with this configuration.
    void LoadKeyBindings();
    // Writes the bindings to "./scripts/UserKeyBindings.lua" as the Lua source that loads them again;
    // false, with the old file kept whole, when it cannot be written.
    bool SaveKeyBindings();
    // The text SaveKeyBindings writes.
    std::string FormatKeyBindings() const;

    // Binds the slot to the action after removing the action from every slot. The slots come from a
    // file the player may edit: one outside the table is refused and changes nothing.
    void SetKey(unsigned int slot, EKeyAction action);
    void SetMouse(unsigned int slot, EKeyAction action);
    // The input's mouse sensitivity and invert flag.
    void SetMouseProperties(float sensitivity, bool invert);

    void UnbindAction(EKeyAction action);
    // The lowest slot bound to the action, or -1.
    int FindKeyForAction(EKeyAction action) const;
    int FindMouseButtonForAction(EKeyAction action) const;
    // The action of a slot; none for a slot outside the table.
    EKeyAction GetKeyAction(unsigned int slot) const;
    EKeyAction GetMouseAction(unsigned int slot) const;

    void ClearBindings();
    // W forward, S stop, A left, D right, space turbo, K suicide, G map, tab objective, the first
    // mouse button fire and the second equipment. The mouse settings stay as they are.
    void SetDefaultBindings();

private:
    std::array<std::int32_t, kKeySlots> m_keyActions{};
    std::array<std::int32_t, kMouseSlots> m_mouseActions{};
};

// The configuration, made on first use, when it also loads the key bindings (the call table must be
// in place and the scripting host initialised by then); null when it cannot be allocated.
CConfigSystem* GetConfigSystem();

}  // namespace gd
