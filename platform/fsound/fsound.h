#pragma once

// The sound library interface the game plays its sounds and music through: samples decoded whole and
// played on numbered channels, streams decoded while they play, one listener. Channels are numbered
// from 0 to the count given to FSOUND_Init less one; a play call given FSOUND_FREE takes the lowest
// free channel, where a channel is free when nothing plays on it and it is not paused. A channel's
// current sample is the sample last started on it until that sound ends or is stopped.
//
// Positions, velocities and orientations are passed with their x component negated (the convention of
// the library the game was written against); the layer negates x back before placing anything.
// Calls made before FSOUND_Init, or given a channel, sample or stream the layer does not hold, do
// nothing and answer false, null or -1. The back end is chosen by the setting SKARNHOLM_SOUND
// (sound_setting.h); fsound_layer.h has the layer's own calls (loopback mixing, closing) and
// call_log.h records the calls for tests.

struct FSOUND_SAMPLE;
struct FSOUND_STREAM;
struct FSOUND_DSPUNIT;

// Modes of samples and streams, with the values the platform gives them.
constexpr unsigned int FSOUND_LOOP_OFF = 0x00000001;
constexpr unsigned int FSOUND_LOOP_NORMAL = 0x00000002;
constexpr unsigned int FSOUND_HW3D = 0x00001000;  // placed in 3-D, attenuated by distance
constexpr unsigned int FSOUND_HW2D = 0x00080000;  // played as it stands, not placed

// Channel numbers with a meaning of their own.
constexpr int FSOUND_FREE = -1;  // play: any free channel
constexpr int FSOUND_ALL = -3;   // stop: every channel

// Set-up before FSOUND_Init. There is one output, one driver and one mixer here: the calls are
// recorded (call_log.h) and change nothing.
signed char FSOUND_SetOutput(int outputType);
signed char FSOUND_SetDriver(int driver);
signed char FSOUND_SetMixer(int mixer);
signed char FSOUND_SetMinHardwareChannels(int minimum);

// Opens the output at the mixing rate with the number of channels; nonzero on success. Without a
// sound device the layer falls back to the silent output and still succeeds. A second call starts
// over: the samples and streams of the first are freed.
signed char FSOUND_Init(int mixRate, int channelCount, unsigned int flags);

// Once a frame: finds the channels whose sound ended and tops up the queues of playing streams.
signed char FSOUND_Update();

// Samples. Load takes index FSOUND_FREE, a file path, FSOUND_HW3D or FSOUND_HW2D (with a loop mode or
// not), and offset and length 0; 3-D samples are mixed down to one channel so that they can be placed.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* path, unsigned int mode, int offset, int length);
signed char FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned int loopMode);
signed char FSOUND_Sample_SetMinMaxDistance(FSOUND_SAMPLE* sample, float minimum, float maximum);
// The loop runs over the whole sample: its start is frame 0 and its end the last frame (each output
// may be null).
signed char FSOUND_Sample_GetLoopPoints(FSOUND_SAMPLE* sample, int* loopStart, int* loopEnd);

// Streams: music decoded as it plays. A stream plays on one channel at a time; playing it again
// starts it over, and stopping it rewinds it.
FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned int mode, int offset, int length);
signed char FSOUND_Stream_SetMode(FSOUND_STREAM* stream, unsigned int loopMode);
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream);

// Playing: the channel number used, or -1 when none could be had. A numbered channel is taken over
// from whatever plays on it. The effect unit must be null.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, FSOUND_DSPUNIT* effect, signed char startPaused);

// Stops a channel, or every channel with FSOUND_ALL. Any other number, or a channel already free, is
// left alone and answers false.
signed char FSOUND_StopSound(int channel);

// Channel state. A paused channel counts as playing: its sound has not ended.
signed char FSOUND_IsPlaying(int channel);
FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel);
signed char FSOUND_GetPaused(int channel);
signed char FSOUND_SetPaused(int channel, signed char paused);
// Volume 0 to 255; frequency in Hz, played as pitch against the sound's own rate; position in frames
// of a sample.
signed char FSOUND_SetVolume(int channel, int volume);
signed char FSOUND_SetFrequency(int channel, int frequency);
signed char FSOUND_SetCurrentPosition(int channel, unsigned int position);
int FSOUND_GetChannelsPlaying();

// 3-D placement (x negated, see above). A null vector is left as it was. 2-D channels stay at the
// listener whatever they are given.
signed char FSOUND_3D_SetAttributes(int channel, const float* position, const float* velocity);
void FSOUND_3D_Listener_SetAttributes(const float* position, const float* velocity, float forwardX, float forwardY,
                                      float forwardZ, float upX, float upY, float upZ);

// Master volume 0 to 255 of every channel that plays a sample (streams keep their own volume).
void FSOUND_SetSFXMasterVolume(int volume);
