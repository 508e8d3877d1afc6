#pragma once

#include "platform/fsound/sound_setting.h"

#include <string>

// The layer's own calls, beside the FSOUND interface (fsound.h): a loopback device whose mix the
// program renders itself, the back end in use, and closing. The layer closes itself at exit: the
// device closes and every buffer, sample and stream is freed.
namespace fsound {

// Opens OpenAL Soft's loopback device in place of a sound device, with FSOUND_Init's rate and
// channels; nothing is heard, and the mix advances only as RenderLoopback renders it. False when the
// loopback device cannot be opened (the layer is then closed).
bool InitLoopback(int mixRate, int channelCount);
// Renders the next frames of the loopback mix into out as stereo floats (left, right interleaved);
// false when the output is not the loopback device.
bool RenderLoopback(float* out, int frameCount);

// Closes the output and frees every sample and stream; FSOUND calls then fail until FSOUND_Init.
void Close();

// The back end that plays since FSOUND_Init (Null when the sound device could not be opened, and
// before FSOUND_Init).
SoundBackEnd ActiveBackEnd();

// Why the last sample or stream did not load, or the sound device did not open.
const std::string& LastError();

}  // namespace fsound
