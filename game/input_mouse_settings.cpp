/*
 * Holds the one shared mouse-settings object, created with its defaults on the first call.
 */
#include "game/input_mouse_settings.h"

namespace gd {

SInputMouseSettings& GetInputMouseSettings()
{
    static SInputMouseSettings settings;
    return settings;
}

}  // namespace gd
