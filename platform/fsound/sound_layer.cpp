/*
 * Holds the layer's single state and sets the order in which it is built and torn down. Opening
 * goes through Close first, so two outputs are not held at once.
 */
#include "platform/fsound/sound_layer.h"

#include <algorithm>
#include <utility>

namespace fsound {

namespace {

// Compares addresses without following the handle, so a pointer to a freed sample or stream can be
// asked about too.
template <class Handle> Handle* Held(const std::vector<std::unique_ptr<Handle>>& held, Handle* handle)
{
    if (!handle) {
        return nullptr;
    }
    const auto found = std::find_if(held.begin(), held.end(),
                                    [handle](const std::unique_ptr<Handle>& each) { return each.get() == handle; });
    return found != held.end() ? handle : nullptr;
}

}  // namespace

SoundLayer::~SoundLayer()
{
    Close();
}

SoundLayer& Layer()
{
    static SoundLayer layer;
    return layer;
}

bool InitArgumentsValid(int mixRate, int channelCount)
{
    constexpr int kMaxChannels = 1024;
    return mixRate > 0 && channelCount > 0 && channelCount <= kMaxChannels;
}

void OpenLayer(std::unique_ptr<SoundOutput> output, SoundBackEnd backEnd, int channelCount)
{
    Close();
    SoundLayer& layer = Layer();
    layer.backEnd = backEnd;
    layer.output = std::move(output);
    // The table is built on the output the layer now owns, so the move has to come first.
    layer.channels = std::make_unique<ChannelTable>(*layer.output, channelCount);
}

ChannelTable* OpenChannels()
{
    return Layer().channels.get();
}

FSOUND_SAMPLE* HeldSample(FSOUND_SAMPLE* sample)
{
    return Held(Layer().samples, sample);
}

FSOUND_STREAM* HeldStream(FSOUND_STREAM* stream)
{
    return Held(Layer().streams, stream);
}

// The output goes first: its sources let go of the buffers and streams before these are freed.
void Close()
{
    SoundLayer& layer = Layer();
    // The table was built on the output, so it goes before it.
    layer.channels.reset();
    layer.loopback = nullptr;
    layer.output.reset();
    layer.streams.clear();
    layer.samples.clear();
    layer.backEnd = SoundBackEnd::Null;
}

bool InitLoopback(int mixRate, int channelCount)
{
    // Runs before the arguments are checked: a refused call also leaves the layer closed.
    Close();
    if (!InitArgumentsValid(mixRate, channelCount)) {
        return false;
    }
    std::unique_ptr<OpenAlOutput> output = OpenAlOutput::OpenLoopback(mixRate, channelCount, &Layer().lastError);
    if (!output) {
        return false;
    }
    // Taken before the move empties output, and stored only after OpenLayer, whose Close would set
    // it back to null.
    OpenAlOutput* loopback = output.get();
    OpenLayer(std::move(output), SoundBackEnd::OpenAl, channelCount);
    Layer().loopback = loopback;
    return true;
}

bool RenderLoopback(float* out, int frameCount)
{
    return Layer().loopback && out && Layer().loopback->RenderLoopback(out, frameCount);
}

SoundBackEnd ActiveBackEnd()
{
    return Layer().backEnd;
}

const std::string& LastError()
{
    return Layer().lastError;
}

}  // namespace fsound
