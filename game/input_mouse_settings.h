#pragma once

// The two mouse settings that the key-binding file carries. They belong to the input entity, which
// reads them when it turns mouse motion into aim; until that entity exists they live here, where the
// configuration writes and saves them.
namespace gd {

struct SInputMouseSettings {
    float fMouseSensitivity = 1.0f;
    bool bInvertMouse = false;
};

SInputMouseSettings& GetInputMouseSettings();

}  // namespace gd
