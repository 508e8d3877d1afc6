#pragma once

#include "platform/fsound/channel_table.h"
#include "platform/fsound/fsound_layer.h"
#include "platform/fsound/openal_output.h"

#include <memory>
#include <string>
#include <vector>

// The layer's one state, from FSOUND_Init (or InitLoopback) to Close. Samples and streams live as
// long as the output; handles the program passes in are looked up among them before any use, so a
// handle of an earlier output, or no handle at all, is refused rather than followed.
namespace fsound {

struct SoundLayer {
    SoundLayer() = default;
    ~SoundLayer();
    SoundLayer(const SoundLayer&) = delete;
    SoundLayer& operator=(const SoundLayer&) = delete;

    SoundBackEnd backEnd = SoundBackEnd::Null;
    std::unique_ptr<SoundOutput> output;     // null while closed
    OpenAlOutput* loopback = nullptr;        // the output, when it is the loopback device
    std::unique_ptr<ChannelTable> channels;  // set while open
    std::vector<std::unique_ptr<FSOUND_SAMPLE>> samples;
    std::vector<std::unique_ptr<FSOUND_STREAM>> streams;
    std::string lastError;
};

SoundLayer& Layer();

// Whether FSOUND_Init's rate and channel count can be opened.
bool InitArgumentsValid(int mixRate, int channelCount);

// Opens the layer on an output with the number of channels, closing what was open.
void OpenLayer(std::unique_ptr<SoundOutput> output, SoundBackEnd backEnd, int channelCount);
// The channels while the layer is open, else null.
ChannelTable* OpenChannels();

// The handle when the layer holds it, else null.
FSOUND_SAMPLE* HeldSample(FSOUND_SAMPLE* sample);
FSOUND_STREAM* HeldStream(FSOUND_STREAM* stream);

}  // namespace fsound
