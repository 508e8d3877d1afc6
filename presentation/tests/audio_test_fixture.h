#pragma once

#include "base/timer.h"
#include "platform/fsound/call_log.h"
#include "platform/fsound/fsound_layer.h"
#include "platform/fsound/tests/sound_folder.h"
#include "platform/win32/tests/fake_counter_clock.h"
#include "presentation/audio/audio_neighbours.h"
#include "presentation/audio/audio_system.h"
#include "presentation/ui/ui_entity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gd::audio_test {

// Entities placed by the test.
class CPlacedEntities : public CAudioEntities {
public:
    Vec3 GetEntityPosition(const CEntity& entity) const override
    {
        const auto found = positions.find(&entity);
        return found != positions.end() ? found->second : Vec3();
    }
    std::map<const CEntity*, Vec3> positions;
};

// The game's state as the test sets it.
class CTestGame : public CAudioGame {
public:
    bool IsSinglePlayer() const override { return bSinglePlayer; }
    bool IsEnding() const override { return bEnding; }
    bool bSinglePlayer = false;
    bool bEnding = false;
};

// A recorded call as text: "FSOUND_Sample_Load(-1,4096,0,0,data/sounds/hum.wav)", numbers then the path.
inline std::string CallText(const fsound::RecordedCall& call)
{
    std::ostringstream text;
    text << call.function << "(";
    const char* separator = "";
    for (double number : call.numbers) {
        text << separator << number;
        separator = ",";
    }
    if (!call.text.empty()) {
        text << separator << call.text;
    }
    text << ")";
    return text.str();
}

inline std::vector<std::string> RecordedCallTexts()
{
    std::vector<std::string> texts;
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        texts.push_back(CallText(call));
    }
    return texts;
}

// The recorded calls of one function.
inline std::vector<fsound::RecordedCall> RecordedCallsOf(const std::string& function)
{
    std::vector<fsound::RecordedCall> calls;
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        if (call.function == function) {
            calls.push_back(call);
        }
    }
    return calls;
}

// A folder of its own, made the working directory while it lives, holding data/sounds/ with a
// one-second hum and a tenth-of-a-second shot (8000 Hz), and data/music/ with a one-second Ogg Vorbis
// tune. Tests write further sounds with Sounds().
class CSoundRunFolder {
public:
    static constexpr int kRate = 8000;

    CSoundRunFolder() : m_previous(std::filesystem::current_path())
    {
        std::filesystem::create_directories(m_sounds.Path("data/sounds"));
        std::filesystem::create_directories(m_sounds.Path("data/music"));
        WriteSound("hum.wav", kRate);
        WriteSound("shot.wav", kRate / 10);
        m_sounds.WriteSine("data/music/tune.ogg", kRate, kRate, 2, 440.0, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        std::filesystem::current_path(m_sounds.Path(""));
    }
    ~CSoundRunFolder() { std::filesystem::current_path(m_previous); }
    CSoundRunFolder(const CSoundRunFolder&) = delete;
    CSoundRunFolder& operator=(const CSoundRunFolder&) = delete;

    // A sine of the frames at kRate in data/sounds/.
    void WriteSound(const std::string& name, int frames) const
    {
        m_sounds.WriteSine("data/sounds/" + name, kRate, frames);
    }
    const SoundFolder& Sounds() const { return m_sounds; }

private:
    SoundFolder m_sounds;
    std::filesystem::path m_previous;
};

// The audio system on the silent back end and the test's millisecond clock, in a sound run folder,
// with the hum loaded as a looping 3-D sample and the shot as a one-shot one. The placed entities and
// the test's game state are installed; the menus start closed. Calls are recorded from the end of
// the set-up.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SKARNHOLM_SOUND", "null", 1);
        GetAudioNeighbours() = SAudioNeighbours{&m_entities, &m_game};
        GetUIEntity().bMenusOpen = false;
        ASSERT_TRUE(InitSoundDevice(44100, 48));
        m_audio.Add3DSample("hum.wav", true, 10.0f, 500.0f);
        m_audio.Add3DSample("shot.wav", false, 10.0f, 500.0f);
        fsound::StartRecordingCalls();
    }
    void TearDown() override
    {
        fsound::StopRecordingCalls();
        GetAudioNeighbours() = {};
        GetUIEntity().bMenusOpen = false;
        fsound::Close();
        unsetenv("SKARNHOLM_SOUND");
    }

    // A sound of the sample at the position, with volume 192.
    SSoundInstance Sound(const std::string& sample, bool oneShot, const Vec3& position)
    {
        SSoundInstance sound;
        m_audio.AttachSample(sample, &sound);
        sound.bOneShot = oneShot;
        sound.vPosition = position;
        sound.iVolume = 192;
        return sound;
    }

    void Frame(int milliseconds = 16)
    {
        m_clock.Advance(milliseconds);
        m_audio.Update();
    }

    win32::testing::FakeCounterClock m_clock;
    CTimer m_timer;  // on the test's clock
    CSoundRunFolder m_folder;
    CPlacedEntities m_entities;
    CTestGame m_game;
    CAudioSystem m_audio{m_timer};
};

}  // namespace gd::audio_test
