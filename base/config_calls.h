#pragma once

#include <string>

// Every call the configuration makes into the layers above it goes through this one table: the
// option table and the binding files belong to the configuration script, run by the script host,
// and the mouse settings belong to the input. The game fills the table in at start (the script host
// provides the script half); tests put their own in its stead. Until then no script runs: loads
// fail, no option is found, writes go nowhere and the mouse settings read as a new input has them.
namespace gd {

class CConfigSystem;

struct SConfigCalls {
    // Runs a script file; false when it fails.
    bool (*loadScript)(const std::string& path);

    // Asks the configuration script for the option ("GetElement") and reads the value it leaves
    // ("currentElement"); false, with `out` unchanged, when that value is not of the kind.
    bool (*getElementInt)(const std::string& name, int& out);
    bool (*getElementFloat)(const std::string& name, float& out);
    bool (*getElementBool)(const std::string& name, bool& out);
    bool (*getElementString)(const std::string& name, std::string& out);
    // Stores the option ("SetElement") as a value of its own script type.
    void (*setElementString)(const std::string& name, const std::string& value);
    void (*setElementInt)(const std::string& name, int value);
    void (*setElementFloat)(const std::string& name, float value);
    void (*setElementBool)(const std::string& name, bool value);
    // Has the configuration script write every option to the file ("SaveConfig").
    void (*saveOptions)(const std::string& path);
    // Runs the binding script's "LoadKeys" and "LoadMouse" with the configuration.
    void (*loadBindings)(CConfigSystem* config);

    float (*getMouseSensitivity)();
    bool (*getInvertMouse)();
    void (*setMouseProperties)(float sensitivity, bool invert);
};

// The table in use.
const SConfigCalls& ConfigCalls();
// Replaces the table (kept by pointer); null restores the default.
void SetConfigCalls(const SConfigCalls* calls);
// The table in use until another is set.
const SConfigCalls& DefaultConfigCalls();

}  // namespace gd
