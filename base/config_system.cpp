/*
 * Passes option reads and writes on to the call table and keeps the key and mouse bindings in two
 * arrays, where 0 marks a free slot. Loading runs the player's binding script or else the default
 * one, then has the script functions call back into SetKey and SetMouse; saving turns the arrays
 * back into such a script. Both setters first take the action out of both arrays, which keeps it
 * on one slot. Methods fetch the call table when they run, so a replaced table takes effect at the
 * next call.
 */
#include "base/config_system.h"

#include "base/config_calls.h"
#include "base/config_file_replace.h"
#include "platform/win32/message_box.h"
#include "platform/win32/posix_path.h"

#include <algorithm>
#include <locale>
#include <new>
#include <sstream>

namespace gd {
namespace {

const char* const kUserConfig = "./scripts/UserConfig.lua";
const char* const kDefaultConfig = "./scripts/DefaultConfig.lua";
const char* const kUserKeyBindings = "./scripts/UserKeyBindings.lua";
const char* const kDefaultKeyBindings = "./scripts/DefaultKeyBindings.lua";

// Keyboard scan codes of the default bindings.
constexpr unsigned int kScanTab = 15;
constexpr unsigned int kScanW = 17;
constexpr unsigned int kScanA = 30;
constexpr unsigned int kScanS = 31;
constexpr unsigned int kScanD = 32;
constexpr unsigned int kScanG = 34;
constexpr unsigned int kScanK = 37;
constexpr unsigned int kScanSpace = 57;

// Free slots hold 0, so asking for kKeyActionNone gives the lowest free slot.
template <size_t Size> int FindLowestSlot(const std::array<std::int32_t, Size>& table, EKeyAction action)
{
    const auto found = std::find(table.begin(), table.end(), static_cast<std::int32_t>(action));
    return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

// Slots holding 0 are left out. With the default bindings the first key line is config:SetKey(15,
// 10), tab for the objective.
template <size_t Size>
void WriteBindingLines(std::ostream& out, const char* method, const std::array<std::int32_t, Size>& table)
{
    for (size_t slot = 0; slot < Size; ++slot) {
        if (table[slot] != 0) {
            out << "\tconfig:" << method << '(' << slot << ", " << table[slot] << ")\n";
        }
    }
}

// The message names the last valid slot, so 256 slots give the range 0-255.
void ReportRefusedSlot(const char* method, unsigned int slot, unsigned int slots)
{
    std::ostringstream text;
    text << "Warning: " << method << " slot " << slot << " is outside 0-" << (slots - 1) << "; ignored\n";
    OutputDebugStringA(text.str().c_str());
}

}  // namespace

bool CConfigSystem::LoadConfig()
{
    const SConfigCalls& calls = ConfigCalls();
    return calls.loadScript(kUserConfig) || calls.loadScript(kDefaultConfig);
}

void CConfigSystem::SaveConfig()
{
    // The script opens the file itself, so it gets the path already matched to the folders on disk.
    ConfigCalls().saveOptions(win32::ToPosixPath(kUserConfig));
}

bool CConfigSystem::GetElementInt(const std::string& name, int* out)
{
    return out && ConfigCalls().getElementInt(name, *out);
}
bool CConfigSystem::GetElementFloat(const std::string& name, float* out)
{
    return out && ConfigCalls().getElementFloat(name, *out);
}
bool CConfigSystem::GetElementBool(const std::string& name, bool* out)
{
    return out && ConfigCalls().getElementBool(name, *out);
}
bool CConfigSystem::GetElementString(const std::string& name, std::string* out)
{
    return out && ConfigCalls().getElementString(name, *out);
}

void CConfigSystem::SetElementString(const std::string& name, const std::string& value)
{
    ConfigCalls().setElementString(name, value);
}

void CConfigSystem::SetElementInt(const std::string& name, int value)
{
    ConfigCalls().setElementInt(name, value);
}

void CConfigSystem::SetElementFloat(const std::string& name, float value)
{
    ConfigCalls().setElementFloat(name, value);
}

void CConfigSystem::SetElementBool(const std::string& name, bool value)
{
    ConfigCalls().setElementBool(name, value);
}

// The arrays are not cleared first, so a slot the script does not mention keeps its action unless
// that action is bound elsewhere. loadBindings runs even when both files fail to load.
void CConfigSystem::LoadKeyBindings()
{
    const SConfigCalls& calls = ConfigCalls();
    if (!calls.loadScript(kUserKeyBindings)) {
        calls.loadScript(kDefaultKeyBindings);
    }
    calls.loadBindings(this);
}

std::string CConfigSystem::FormatKeyBindings() const
{
    const SConfigCalls& calls = ConfigCalls();
    const float sensitivity = calls.getMouseSensitivity();
    const bool invert = calls.getInvertMouse();
    std::ostringstream out;
    // The classic locale keeps the text valid Lua: a decimal comma would turn 0.5 into 0,5, which
    // reads as two arguments.
    out.imbue(std::locale::classic());
    out << "function LoadKeys(config)\n";
    WriteBindingLines(out, "SetKey", m_keyActions);
    out << "end\n";
    out << "function LoadMouse(config)\n";
    WriteBindingLines(out, "SetMouse", m_mouseActions);
    out << "\tconfig:SetMouseProperties(" << sensitivity << ", " << (invert ? "true" : "false") << ")\n";
    out << "end\n";
    return out.str();
}

bool CConfigSystem::SaveKeyBindings()
{
    return ReplaceFileContents(win32::ToPosixPath(kUserKeyBindings), FormatKeyBindings());
}

void CConfigSystem::SetKey(unsigned int slot, EKeyAction action)
{
    if (slot >= kKeySlots) {
        ReportRefusedSlot("SetKey", slot, kKeySlots);
        return;
    }
    // Unbinding must come before the store, or it would wipe the new binding too. Moving forward
    // from slot 17 to slot 200 leaves 17 at 0 and 200 at 1; binding kKeyActionNone simply frees
    // the slot.
    UnbindAction(action);
    m_keyActions[slot] = action;
}

void CConfigSystem::SetMouse(unsigned int slot, EKeyAction action)
{
    if (slot >= kMouseSlots) {
        ReportRefusedSlot("SetMouse", slot, kMouseSlots);
        return;
    }
    UnbindAction(action);
    m_mouseActions[slot] = action;
}

void CConfigSystem::SetMouseProperties(float sensitivity, bool invert)
{
    ConfigCalls().setMouseProperties(sensitivity, invert);
}

// Clears keys and mouse buttons alike, so binding fire to a key takes it off its mouse button. For
// kKeyActionNone it replaces 0 with 0 and changes nothing.
void CConfigSystem::UnbindAction(EKeyAction action)
{
    std::replace(m_keyActions.begin(), m_keyActions.end(), static_cast<std::int32_t>(action), 0);
    std::replace(m_mouseActions.begin(), m_mouseActions.end(), static_cast<std::int32_t>(action), 0);
}

int CConfigSystem::FindKeyForAction(EKeyAction action) const
{
    return FindLowestSlot(m_keyActions, action);
}

int CConfigSystem::FindMouseButtonForAction(EKeyAction action) const
{
    return FindLowestSlot(m_mouseActions, action);
}

EKeyAction CConfigSystem::GetKeyAction(unsigned int slot) const
{
    return slot < kKeySlots ? static_cast<EKeyAction>(m_keyActions[slot]) : kKeyActionNone;
}

EKeyAction CConfigSystem::GetMouseAction(unsigned int slot) const
{
    return slot < kMouseSlots ? static_cast<EKeyAction>(m_mouseActions[slot]) : kKeyActionNone;
}

void CConfigSystem::ClearBindings()
{
    m_keyActions.fill(0);
    m_mouseActions.fill(0);
}

void CConfigSystem::SetDefaultBindings()
{
    // The arrays are empty from here and each action below appears once, so writing straight to
    // the slots needs no UnbindAction.
    ClearBindings();
    m_keyActions[kScanW] = kKeyActionForward;
    m_keyActions[kScanS] = kKeyActionStop;
    m_keyActions[kScanA] = kKeyActionLeft;
    m_keyActions[kScanD] = kKeyActionRight;
    m_keyActions[kScanSpace] = kKeyActionTurbo;
    m_keyActions[kScanK] = kKeyActionSuicide;
    m_keyActions[kScanG] = kKeyActionShowMap;
    m_keyActions[kScanTab] = kKeyActionObjective;
    m_mouseActions[0] = kKeyActionFire;
    m_mouseActions[1] = kKeyActionEquipment;
}

CConfigSystem* GetConfigSystem()
{
    static CConfigSystem* config = nullptr;
    if (!config) {
        config = new (std::nothrow) CConfigSystem();
        if (config) {
            // The pointer is set before the load, so a script that asks for the configuration
            // meanwhile gets this object instead of starting another. After a failed allocation
            // the next call tries again.
            config->LoadKeyBindings();
        }
    }
    return config;
}

}  // namespace gd
