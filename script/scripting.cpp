/*
 * Runs the life of the Lua state: opening it, running files in it, replacing it and reporting its
 * errors. LoadScript and CallScriptFunction both hold a ScriptEntry while Lua runs and call
 * RunPendingReset once that entry is gone. A reset asked for at a depth above 0 is only noted,
 * because closing a state under a running script would free memory still in use. A file that fails
 * gives warnings and false, whereas the two handlers at the end stop the program.
 */
#include "script/scripting.h"

#include "platform/win32/posix_path.h"
#include "script/script_call.h"
#include "skel/shell_report.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <optional>

namespace gd {
namespace {

// Run in this order by Init; each may use what the ones before it defined.
const char* const kSetupScripts[] = {
    ".\\scripts\\LuaSetup.lua",    ".\\scripts\\LoadLevel.lua",       ".\\scripts\\AISetUp.lua",
    ".\\scripts\\StartLevel.lua",  ".\\scripts\\ConfigFunctions.lua", ".\\scripts\\LoadAudio.lua",
    ".\\scripts\\Vehicles.lua",    ".\\scripts\\Weapons.lua",         ".\\scripts\\Objects.lua",
    ".\\scripts\\LoadEffects.lua",
};

// Base (with coroutines), math, table, io with os, and string: nothing that loads native code.
void OpenStandardLibraries(lua_State* state)
{
    static const luaL_Reg kLibraries[] = {
        {"_G", luaopen_base},
        {LUA_COLIBNAME, luaopen_coroutine},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_IOLIBNAME, luaopen_io},
        {LUA_OSLIBNAME, luaopen_os},
        {LUA_STRLIBNAME, luaopen_string},
    };
    for (const luaL_Reg& library : kLibraries) {
        // The last argument, 1, also stores the library as a global; the copy left on the stack is
        // popped next.
        luaL_requiref(state, library.name, library.func, 1);
        lua_pop(state, 1);
    }
}

lua_State* OpenBareState()
{
    lua_State* state = luaL_newstate();
    if (state) {
        luabind::open(state);
    }
    return state;
}

// The text of an error value: strings and numbers as Lua writes them, nothing for other values.
std::optional<std::string> ErrorValueText(lua_State* state)
{
    const int type = lua_type(state, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return std::nullopt;
    }
    lua_pushvalue(state, -1);  // converting a number in place would change the caller's value
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    // Copies the bytes before the pop, after which Lua may free its string.
    std::string result(text, length);
    lua_pop(state, 1);
    return result;
}

}  // namespace

bool CScripting::Init()
{
    if (m_pLuaState) {
        lua_close(m_pLuaState);
    }
    m_iCallDepth = 0;
    m_bResetPending = false;
    m_pLuaState = luaL_newstate();
    if (!m_pLuaState) {
        return false;
    }
    OpenStandardLibraries(m_pLuaState);
    luabind::open(m_pLuaState);

    for (const char* path : kSetupScripts) {
        if (!LoadScript(path)) {
            return false;
        }
    }
    // Classes are registered after the setup scripts, so top-level code in those scripts cannot
    // use them yet; functions they define can, once called later.
    if (m_pRegistration) {
        m_pRegistration(m_pLuaState);
    }
    return true;
}

bool CScripting::LoadScript(const std::string& path)
{
    if (!m_pLuaState) {
        return false;
    }
    bool succeeded = false;
    {
        // The inner block ends this entry before RunPendingReset, which would otherwise still see
        // the depth raised and do nothing.
        ScriptEntry entry(*this);
        lua_State* state = m_pLuaState;
        const std::string file = win32::ToPosixPath(path);
        int status = luaL_loadfile(state, file.c_str());
        if (status == LUA_OK) {
            status = lua_pcall(state, 0, 0, 0);
        }
        succeeded = status == LUA_OK;
        if (!succeeded) {
            ReportError("Error Processing " + path);
            lua_pop(state, 1);
        }
    }
    RunPendingReset();
    return succeeded;
}

void CScripting::ResetLuaState()
{
    if (m_iCallDepth > 0) {
        m_bResetPending = true;
        return;
    }
    CloseAndReopen();
}

void CScripting::RunPendingReset()
{
    // With a LoadScript inside a script call, the inner one returns at depth 1 and leaves the
    // reset to the outer one at 0.
    if (m_bResetPending && m_iCallDepth == 0) {
        CloseAndReopen();
    }
}

void CScripting::CloseAndReopen()
{
    // Cleared first because CallScriptFunction below ends in RunPendingReset: at depth 0 with the
    // flag still set, it would enter this method again without end.
    m_bResetPending = false;
    if (m_pLuaState) {
        CallScriptFunction("collectgarbage");
        lua_close(m_pLuaState);
    }
    // Setup scripts and registration are not run again, and any lua_State pointer taken earlier is
    // now invalid.
    m_pLuaState = OpenBareState();
}

void CScripting::ReportError(const std::string& message)
{
    ShellReportWarning(message.c_str());
    if (const std::optional<std::string> text = ErrorValueText(m_pLuaState)) {
        ShellReportWarning(text->c_str());
    }
}

CScripting& GetScripting()
{
    static CScripting scripting;
    return scripting;
}

void HandleScriptError(lua_State* state)
{
    const std::string text = ErrorValueText(state).value_or("An unknown LUA error occured");
    lua_pop(state, 1);
    ShellFatalError(text.c_str(), 1);
}

void HandleScriptCastFailure(lua_State* state, const char* functionName, const char* expectedType)
{
    // Reads the type of the result on top of the stack, so it must come before the pop. A nil from
    // Version where an int is wanted gives: The script function "Version" returned nil where a
    // number was expected.
    const std::string text = std::string("The script function \"") + functionName + "\" returned " +
                             luaL_typename(state, -1) + " where " + expectedType + " was expected.";
    lua_pop(state, 1);
    ShellFatalError(text.c_str(), 1);
}

}  // namespace gd
