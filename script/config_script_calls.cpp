/*
 * Fills the configuration's call table with functions that forward to the Lua host. Writes, saving
 * and key bindings are plain calls to script functions; a read calls one and then fetches its
 * answer from a global.
 */
#include "script/config_script_calls.h"

#include "base/config_system.h"
#include "script/script_call.h"
#include "script/scripting.h"

namespace gd {
namespace {

bool LoadScript(const std::string& path)
{
    return GetScripting().LoadScript(path);
}

template <class Value> bool GetElement(const std::string& name, Value& out)
{
    CallScriptFunction("GetElement", name);
    // The answer travels through a global, not a return value, so it has to be read before another
    // GetElement call replaces it. If it does not convert, the result is false and out keeps its
    // value.
    return ReadScriptGlobal("currentElement", out);
}

template <class Value> void SetElement(const std::string& name, Value value)
{
    CallScriptFunction("SetElement", name, value);
}

void SetElementFloat(const std::string& name, float value)
{
    CallScriptFunction("SetElement", name, static_cast<double>(value));
}

void SaveOptions(const std::string& path)
{
    CallScriptFunction("SaveConfig", path);
}

void LoadBindings(CConfigSystem* config)
{
    CallScriptFunction("LoadKeys", config);
    CallScriptFunction("LoadMouse", config);
}

}  // namespace

void FillConfigScriptCalls(SConfigCalls& calls)
{
    calls.loadScript = &LoadScript;
    calls.getElementInt = &GetElement<int>;
    calls.getElementFloat = &GetElement<float>;
    calls.getElementBool = &GetElement<bool>;
    calls.getElementString = &GetElement<std::string>;
    calls.setElementString = &SetElement<const std::string&>;
    calls.setElementInt = &SetElement<int>;
    calls.setElementFloat = &SetElementFloat;
    calls.setElementBool = &SetElement<bool>;
    calls.saveOptions = &SaveOptions;
    calls.loadBindings = &LoadBindings;
}

}  // namespace gd
