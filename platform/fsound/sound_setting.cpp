/*
 * Chooses the back end from an environment variable, with OpenAL as the answer for whatever it
 * does not recognise.
 */
#include "platform/fsound/sound_setting.h"

#include "platform/win32/message_box.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace fsound {

SoundBackEnd RequestedSoundBackEnd()
{
    const char* setting = std::getenv("SKARNHOLM_SOUND");
    // The null test comes first because strcmp needs a string. Matching is exact, so "OpenAL"
    // draws the warning.
    if (!setting || std::strcmp(setting, "openal") == 0) {
        return SoundBackEnd::OpenAl;
    }
    if (std::strcmp(setting, "null") == 0) {
        return SoundBackEnd::Null;
    }
    const std::string warning =
        std::string("Warning: SKARNHOLM_SOUND=\"") + setting + "\" names no sound back end; using openal.\n";
    OutputDebugStringA(warning.c_str());
    return SoundBackEnd::OpenAl;
}

}  // namespace fsound
