#pragma once

#include <string>

struct lua_State;

namespace gd {

// The program's one Lua host. Every script of the game (the ten setup scripts, map and level
// scripts, the options and key-binding files) runs in its state, and every call from the program
// into a script function uses that state as it is at the moment of the call.
class CScripting {
public:
    // Registers the program's classes into the state. The host binds no class of the game itself:
    // the game installs its registration at start, tests install their own.
    using Registration = void (*)(lua_State* state);

    // Kept for every later Init; null registers nothing.
    void SetRegistration(Registration registration) { m_pRegistration = registration; }

    // Opens the state and its libraries, runs the setup scripts in their order and runs the
    // registration. False at the first setup script that fails: later ones are not run and nothing
    // is registered. A state left by an earlier Init is closed first.
    bool Init();

    // Loads and runs one Lua file in the state. On failure: the warnings "Error Processing " + path
    // and the script's message, false. Whatever the file did before its error stays done.
    bool LoadScript(const std::string& path);

    // Replaces the state by a bare one with only the binding library open. A script that asks for
    // this is still running in the state, so the reset waits until the program's outermost call
    // into scripts has returned.
    void ResetLuaState();

    // The warning pair of a failed load: the text, then the error value on top of the stack.
    void ReportError(const std::string& message);

    // Bookkeeping of calls from the program into the state, so that a reset asked for by a running
    // script happens only once no script code runs. ScriptEntry does the counting.
    void EnterScript() { ++m_iCallDepth; }
    void LeaveScript() { --m_iCallDepth; }
    // Runs a reset that a script asked for, once the outermost call has returned.
    void RunPendingReset();

    lua_State* m_pLuaState = nullptr;

private:
    void CloseAndReopen();

    Registration m_pRegistration = nullptr;
    int m_iCallDepth = 0;
    bool m_bResetPending = false;
};

// The host (one program-wide instance).
CScripting& GetScripting();

// Counts one entry from the program into the host's state for the lifetime of the object.
class ScriptEntry {
public:
    explicit ScriptEntry(CScripting& scripting) : m_scripting(scripting) { m_scripting.EnterScript(); }
    ~ScriptEntry() { m_scripting.LeaveScript(); }
    ScriptEntry(const ScriptEntry&) = delete;
    ScriptEntry& operator=(const ScriptEntry&) = delete;

private:
    CScripting& m_scripting;
};

// The error hook of calls into scripts: shows the error value on top of the stack (its text when it
// is a string or a number, else "An unknown LUA error occured") in the error box and ends the
// program with exit code 1.
[[noreturn]] void HandleScriptError(lua_State* state);

// A script result that does not convert to what the caller wants leaves the caller with no value,
// so it ends the program like a failed call, naming the function and both types.
[[noreturn]] void HandleScriptCastFailure(lua_State* state, const char* functionName, const char* expectedType);

}  // namespace gd
