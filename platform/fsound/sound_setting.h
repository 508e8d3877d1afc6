#pragma once

// The setting SKARNHOLM_SOUND, read here only: `openal` plays through OpenAL Soft on the machine's
// sound device; `null` keeps every channel, sample and stream in memory, plays nothing and needs no
// device. OpenAL falls back to null where no device can be opened (FSOUND_Init).

namespace fsound {

enum class SoundBackEnd {
    OpenAl,
    Null
};

// OpenAl when the setting is unset or names neither back end; an unknown name is reported on the
// debugger output.
SoundBackEnd RequestedSoundBackEnd();

}  // namespace fsound
