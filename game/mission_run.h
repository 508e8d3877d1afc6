#pragma once

#include "game/fixed_frame_clock.h"
#include "game/mission_watch.h"

#include <optional>
#include <string>

// The no-input run of the staged level that scripts/mission-runs.sh starts, one game per process, with
// the command-line switch "-missionrun=SEED,MINUTES,HITCHES" (nothing else turns it on). The level is
// played single-player with nobody at the wheel, with the random numbers of the seed, on frames of
// 1/60 s, every 50th 0.4 s long when HITCHES is 1, as fast as the machine goes; the script triggers'
// clock counts the seconds played. When the level ends, or after MINUTES of play, it prints
//
//     seed S: won|lost|no end after T s; outside N; stuck T s; unnamed K
//
// on the standard output and closes the program (exit code 0; 1 when the level did not start).
namespace gd {

class CWorldEntity;

struct SMissionRunSettings {
    unsigned int seed = 0;
    double minutes = 0.0;
    bool hitches = false;
};

// The settings of a "-missionrun=SEED,MINUTES,HITCHES" argument; nothing for any other argument or a
// malformed one.
std::optional<SMissionRunSettings> ParseMissionRun(const std::string& argument);

class CMissionRun {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr double kHitchSeconds = 0.4;
    static constexpr int kFramesPerHitch = 50;

    // Installs the frame clock and seeds the random numbers.
    explicit CMissionRun(const SMissionRunSettings& settings);

    // After each frame of the game: watches the world and moves the clock on by the next frame's
    // length; true once the run is over and its line printed.
    bool AfterFrame(const CWorldEntity* world);
    // The line the run prints, for its state now.
    std::string Report(const CWorldEntity& world) const;

private:
    SMissionRunSettings m_settings;
    CFixedFrameClock m_clock;
    CMissionWatch m_watch;
    long m_iFrames = 0;
    bool m_bOver = false;
};

}  // namespace gd
