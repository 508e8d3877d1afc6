/*
 * Implements the FSOUND functions over one shared sound layer, which holds the output, the channel
 * table, the loaded samples and streams and the last error. Each function records its call before
 * it checks anything, so refused calls are recorded too. It then looks up the handle with
 * HeldSample or HeldStream and the table with OpenChannels, and answers 0, -1 or null when one it
 * needs is missing. FSOUND_Init opens the layer, so loading, playing and channel calls need it
 * first. Vectors are recorded as passed and turned into engine axes only on their way to the
 * output.
 */
#include "platform/fsound/fsound.h"

#include "platform/fsound/call_log.h"
#include "platform/fsound/null_output.h"
#include "platform/fsound/sound_layer.h"
#include "platform/win32/message_box.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

using fsound::ChannelTable;
using fsound::Layer;
using fsound::OpenChannels;
using fsound::SoundVector;

namespace {

void Note(const char* function, std::initializer_list<double> numbers, const void* handle = nullptr,
          const char* text = nullptr)
{
    // Leaves before any string or vector is built, so a call costs little while nothing records.
    if (!fsound::RecordingCalls()) {
        return;
    }
    fsound::RecordedCall call;
    call.function = function;
    call.numbers = numbers;
    call.handle = handle;
    // A std::string cannot be built from a null pointer, so a null path is recorded as empty text.
    call.text = text ? text : "";
    fsound::RecordCall(std::move(call));
}

// Works as Note does, for calls that pass vectors. Each non-null pointer must lead to at least
// three floats, which are copied, so the record does not depend on the caller's memory.
void NoteVectors(const char* function, std::initializer_list<double> numbers,
                 std::initializer_list<const float*> vectors)
{
    if (!fsound::RecordingCalls()) {
        return;
    }
    fsound::RecordedCall call;
    call.function = function;
    call.numbers = numbers;
    for (const float* vector : vectors) {
        // A null vector still takes its place as an empty entry, so the vectors after it keep
        // their index in the record.
        call.vectors.push_back(vector ? std::vector<float>{vector[0], vector[1], vector[2]} : std::vector<float>{});
    }
    fsound::RecordCall(std::move(call));
}

// The game negates x for the library it was written against; negated back, the vector is in the
// engine's axes, which are right-handed as OpenAL's are.
SoundVector EngineVector(const float* vector)
{
    // For example, {3, 2, 1} becomes {-3, 2, 1}. The vector is read without a check, so callers
    // must sort out null first.
    return SoundVector{-vector[0], vector[1], vector[2]};
}

constexpr unsigned int kLoopModes = FSOUND_LOOP_OFF | FSOUND_LOOP_NORMAL;

// One loop mode at most.
bool LoopModeValid(unsigned int mode)
{
    // Only both flags together fail. Neither flag passes as well and means no looping, because the
    // load and open calls test for FSOUND_LOOP_NORMAL alone.
    return (mode & kLoopModes) != kLoopModes;
}

signed char Answer(bool done)
{
    return done ? 1 : 0;
}

}  // namespace

// This setter and the three after it only record their argument and answer 1. None of them affects
// which back end is opened; FSOUND_Init asks RequestedSoundBackEnd for that.
signed char FSOUND_SetOutput(int outputType)
{
    Note("FSOUND_SetOutput", {static_cast<double>(outputType)});
    return 1;
}

signed char FSOUND_SetDriver(int driver)
{
    Note("FSOUND_SetDriver", {static_cast<double>(driver)});
    return 1;
}

signed char FSOUND_SetMixer(int mixer)
{
    Note("FSOUND_SetMixer", {static_cast<double>(mixer)});
    return 1;
}

signed char FSOUND_SetMinHardwareChannels(int minimum)
{
    Note("FSOUND_SetMinHardwareChannels", {static_cast<double>(minimum)});
    return 1;
}

signed char FSOUND_Init(int mixRate, int channelCount, unsigned int flags)
{
    Note("FSOUND_Init", {static_cast<double>(mixRate), static_cast<double>(channelCount), static_cast<double>(flags)});
    // Runs before the arguments are checked, so a repeated call goes through Close even when it is
    // then refused.
    fsound::Close();
    if (!fsound::InitArgumentsValid(mixRate, channelCount)) {
        return 0;
    }
    fsound::SoundBackEnd backEnd = fsound::RequestedSoundBackEnd();
    std::unique_ptr<fsound::SoundOutput> output;
    if (backEnd == fsound::SoundBackEnd::OpenAl) {
        // A device that cannot be opened does not fail the call: the reason goes to the debug
        // output and the program carries on in silence, with 1 as the answer.
        output = fsound::OpenAlOutput::OpenDevice(mixRate, channelCount, &Layer().lastError);
        if (!output) {
            const std::string notice = "Warning: " + Layer().lastError + "; the sound is silent.\n";
            OutputDebugStringA(notice.c_str());
            // Keeps the back end handed to OpenLayer in step with the output that is really used.
            backEnd = fsound::SoundBackEnd::Null;
        }
    }
    // Reached without an output both when OpenAL was not requested and when its device failed to
    // open.
    if (!output) {
        output = std::make_unique<fsound::NullOutput>(channelCount);
    }
    fsound::OpenLayer(std::move(output), backEnd, channelCount);
    return 1;
}

signed char FSOUND_Update()
{
    Note("FSOUND_Update", {});
    ChannelTable* channels = OpenChannels();
    if (!channels) {
        return 0;
    }
    channels->Update();
    return 1;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* path, unsigned int mode, int offset, int length)
{
    Note("FSOUND_Sample_Load",
         {static_cast<double>(index), static_cast<double>(mode), static_cast<double>(offset),
          static_cast<double>(length)},
         nullptr, path);
    // Any flag outside this set makes the load fail instead of being ignored.
    constexpr unsigned int kKnownModes = FSOUND_HW3D | FSOUND_HW2D | kLoopModes;
    const bool placed = (mode & FSOUND_HW3D) != 0;
    // Only whole files into a free slot are accepted, so index must be FSOUND_FREE and offset and
    // length 0. A sample may be 3D or 2D but not both; with neither flag it counts as not placed.
    if (!OpenChannels() || index != FSOUND_FREE || !path || offset != 0 || length != 0 || (mode & ~kKnownModes) ||
        (placed && (mode & FSOUND_HW2D)) || !LoopModeValid(mode)) {
        return nullptr;
    }
    auto sample = std::make_unique<FSOUND_SAMPLE>();
    if (!fsound::LoadSample(path, placed, sample.get(), &Layer().lastError)) {
        return nullptr;
    }
    // Set before AddSample, so the output already sees the loop flag when it takes the sample.
    sample->loops = (mode & FSOUND_LOOP_NORMAL) != 0;
    // On a refusal the unique_ptr destroys the sample on return, so no half-registered handle gets
    // out.
    if (!Layer().output->AddSample(*sample)) {
        Layer().lastError = std::string("the sound device cannot hold \"") + path + "\"";
        return nullptr;
    }
    // The layer owns the sample and the caller gets a plain pointer as its handle. Moving the
    // unique_ptr does not move the sample itself, so the handle is the same address the output was
    // given.
    Layer().samples.push_back(std::move(sample));
    return Layer().samples.back().get();
}

signed char FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned int loopMode)
{
    Note("FSOUND_Sample_SetMode", {static_cast<double>(loopMode)}, sample);
    FSOUND_SAMPLE* held = fsound::HeldSample(sample);
    // Exactly one of the two modes is required here, unlike at load, where leaving both out is
    // accepted.
    if (!held || (loopMode != FSOUND_LOOP_OFF && loopMode != FSOUND_LOOP_NORMAL)) {
        return 0;
    }
    held->loops = loopMode == FSOUND_LOOP_NORMAL;
    return 1;
}

signed char FSOUND_Sample_SetMinMaxDistance(FSOUND_SAMPLE* sample, float minimum, float maximum)
{
    Note("FSOUND_Sample_SetMinMaxDistance", {minimum, maximum}, sample);
    FSOUND_SAMPLE* held = fsound::HeldSample(sample);
    // Written as negated comparisons so that NaN is refused too. A pair of 10 and 10 passes, while
    // 10 and 5 does not.
    if (!held || !(minimum > 0.0f) || !(maximum >= minimum)) {
        return 0;
    }
    held->minDistance = minimum;
    held->maxDistance = maximum;
    return 1;
}

// The loop points span the whole sample, whatever its loop mode. The end is the last frame, not
// one past it: 1000 frames give 0 and 999. Either pointer may be null when the caller does not
// want that value.
signed char FSOUND_Sample_GetLoopPoints(FSOUND_SAMPLE* sample, int* loopStart, int* loopEnd)
{
    Note("FSOUND_Sample_GetLoopPoints", {}, sample);
    const FSOUND_SAMPLE* held = fsound::HeldSample(sample);
    if (!held) {
        return 0;
    }
    if (loopStart) {
        *loopStart = 0;
    }
    if (loopEnd) {
        *loopEnd = held->frames - 1;
    }
    return 1;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned int mode, int offset, int length)
{
    Note("FSOUND_Stream_Open", {static_cast<double>(mode), static_cast<double>(offset), static_cast<double>(length)},
         nullptr, path);
    // FSOUND_HW3D is left out on purpose of the check below: a stream asked for in 3D is refused,
    // as streams are not placed.
    constexpr unsigned int kKnownModes = FSOUND_HW2D | kLoopModes;
    if (!OpenChannels() || !path || offset != 0 || length != 0 || (mode & ~kKnownModes) || !LoopModeValid(mode)) {
        return nullptr;
    }
    auto stream = std::make_unique<FSOUND_STREAM>();
    if (!fsound::OpenStream(path, stream.get(), &Layer().lastError)) {
        return nullptr;
    }
    stream->loops = (mode & FSOUND_LOOP_NORMAL) != 0;
    // Ownership works as for samples: the layer keeps the stream, and the pointer returned is the
    // handle that later calls look up.
    Layer().streams.push_back(std::move(stream));
    return Layer().streams.back().get();
}

signed char FSOUND_Stream_SetMode(FSOUND_STREAM* stream, unsigned int loopMode)
{
    Note("FSOUND_Stream_SetMode", {static_cast<double>(loopMode)}, stream);
    FSOUND_STREAM* held = fsound::HeldStream(stream);
    if (!held || (loopMode != FSOUND_LOOP_OFF && loopMode != FSOUND_LOOP_NORMAL)) {
        return 0;
    }
    held->loops = loopMode == FSOUND_LOOP_NORMAL;
    return 1;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream)
{
    Note("FSOUND_Stream_Play", {static_cast<double>(channel)}, stream);
    FSOUND_STREAM* held = fsound::HeldStream(stream);
    ChannelTable* channels = OpenChannels();
    // A channel number out of range also ends in -1, from the table itself.
    return held && channels ? channels->PlayStream(channel, *held) : -1;
}

signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream)
{
    Note("FSOUND_Stream_Stop", {}, stream);
    FSOUND_STREAM* held = fsound::HeldStream(stream);
    ChannelTable* channels = OpenChannels();
    if (!held || !channels) {
        return 0;
    }
    // Also rewinds a stream that is not playing, so the answer is 1 for any held stream.
    channels->StopStream(*held);
    return 1;
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample)
{
    Note("FSOUND_PlaySound", {static_cast<double>(channel)}, sample);
    FSOUND_SAMPLE* held = fsound::HeldSample(sample);
    ChannelTable* channels = OpenChannels();
    return held && channels ? channels->PlaySample(channel, *held, false) : -1;
}

int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, FSOUND_DSPUNIT* effect, signed char startPaused)
{
    // The effect is recorded as 1 or 0 for given or not, not as a pointer.
    Note("FSOUND_PlaySoundEx", {static_cast<double>(channel), effect ? 1.0 : 0.0, static_cast<double>(startPaused)},
         sample);
    FSOUND_SAMPLE* held = fsound::HeldSample(sample);
    ChannelTable* channels = OpenChannels();
    // Effects are not supported, so a call that passes one plays nothing.
    if (!held || !channels || effect) {
        return -1;
    }
    return channels->PlaySample(channel, *held, startPaused != 0);
}

signed char FSOUND_StopSound(int channel)
{
    Note("FSOUND_StopSound", {static_cast<double>(channel)});
    ChannelTable* channels = OpenChannels();
    if (!channels) {
        return 0;
    }
    // Handled here because the table's Stop takes a single channel number. It answers 1 even when
    // nothing was playing, while stopping one idle channel answers 0.
    if (channel == FSOUND_ALL) {
        channels->StopAll();
        return 1;
    }
    return Answer(channels->Stop(channel));
}

signed char FSOUND_IsPlaying(int channel)
{
    Note("FSOUND_IsPlaying", {static_cast<double>(channel)});
    ChannelTable* channels = OpenChannels();
    return Answer(channels && channels->IsPlaying(channel));
}

FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel)
{
    Note("FSOUND_GetCurrentSample", {static_cast<double>(channel)});
    ChannelTable* channels = OpenChannels();
    return channels ? channels->CurrentSample(channel) : nullptr;
}

signed char FSOUND_GetPaused(int channel)
{
    Note("FSOUND_GetPaused", {static_cast<double>(channel)});
    ChannelTable* channels = OpenChannels();
    return Answer(channels && channels->IsPaused(channel));
}

signed char FSOUND_SetPaused(int channel, signed char paused)
{
    Note("FSOUND_SetPaused", {static_cast<double>(channel), static_cast<double>(paused)});
    ChannelTable* channels = OpenChannels();
    return Answer(channels && channels->SetPaused(channel, paused != 0));
}

signed char FSOUND_SetVolume(int channel, int volume)
{
    Note("FSOUND_SetVolume", {static_cast<double>(channel), static_cast<double>(volume)});
    ChannelTable* channels = OpenChannels();
    return Answer(channels && channels->SetVolume(channel, volume));
}

signed char FSOUND_SetFrequency(int channel, int frequency)
{
    Note("FSOUND_SetFrequency", {static_cast<double>(channel), static_cast<double>(frequency)});
    ChannelTable* channels = OpenChannels();
    return Answer(channels && channels->SetFrequency(channel, frequency));
}

signed char FSOUND_SetCurrentPosition(int channel, unsigned int position)
{
    Note("FSOUND_SetCurrentPosition", {static_cast<double>(channel), static_cast<double>(position)});
    ChannelTable* channels = OpenChannels();
    // The position counts sample frames. The table refuses it for a stream, and for a frame at or
    // past the sample's end.
    return Answer(channels && channels->SetFrame(channel, position));
}

int FSOUND_GetChannelsPlaying()
{
    Note("FSOUND_GetChannelsPlaying", {});
    ChannelTable* channels = OpenChannels();
    return channels ? channels->CountPlaying() : 0;
}

signed char FSOUND_3D_SetAttributes(int channel, const float* position, const float* velocity)
{
    NoteVectors("FSOUND_3D_SetAttributes", {static_cast<double>(channel)}, {position, velocity});
    ChannelTable* channels = OpenChannels();
    if (!channels) {
        return 0;
    }
    const SoundVector enginePosition = position ? EngineVector(position) : SoundVector{};
    const SoundVector engineVelocity = velocity ? EngineVector(velocity) : SoundVector{};
    // Null is passed on as null and not as a zero vector, so the output can tell a missing value
    // from a position at the origin.
    return Answer(channels->Place(channel, position ? &enginePosition : nullptr, velocity ? &engineVelocity : nullptr));
}

void FSOUND_3D_Listener_SetAttributes(const float* position, const float* velocity, float forwardX, float forwardY,
                                      float forwardZ, float upX, float upY, float upZ)
{
    // Packed into arrays so that the directions are recorded and converted the same way as the
    // other vectors.
    const float forward[3] = {forwardX, forwardY, forwardZ};
    const float up[3] = {upX, upY, upZ};
    NoteVectors("FSOUND_3D_Listener_SetAttributes", {}, {position, velocity, forward, up});
    if (!OpenChannels()) {
        return;
    }
    const SoundVector enginePosition = position ? EngineVector(position) : SoundVector{};
    const SoundVector engineVelocity = velocity ? EngineVector(velocity) : SoundVector{};
    // Goes straight to the output, since the listener belongs to no channel.
    Layer().output->SetListener(position ? &enginePosition : nullptr, velocity ? &engineVelocity : nullptr,
                                EngineVector(forward), EngineVector(up));
}

void FSOUND_SetSFXMasterVolume(int volume)
{
    Note("FSOUND_SetSFXMasterVolume", {static_cast<double>(volume)});
    ChannelTable* channels = OpenChannels();
    // Without an open table the volume is dropped, not kept for later, so it has to be set after
    // FSOUND_Init.
    if (channels) {
        channels->SetSampleMasterVolume(volume);
    }
}
