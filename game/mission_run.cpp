/*
 * Drives an unattended run of one level and reports how it went. ParseMissionRun turns the switch
 * into settings, the constructor seeds the random numbers, and AfterFrame is then called once per
 * frame. Each call first lets the watch look at the world, then either ends the run or advances
 * the fixed clock. Ending prints one line and posts a quit message, so further frames may still
 * arrive before the program closes.
 */
#include "game/mission_run.h"

#include "platform/crt/random.h"
#include "platform/win32/message_queue.h"
#include "world/world_entity.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace gd {
namespace {

constexpr const char* kSwitch = "-missionrun=";
constexpr double kSecondsPerMinute = 60.0;

const char* OutcomeText(ELevelOutcome outcome)
{
    return outcome == kLevelWon ? "won" : outcome == kLevelLost ? "lost" : "no end";
}

void EndTheProgram(const std::string& line, int exitCode)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    PostQuitMessage(exitCode);
}

}  // namespace

std::optional<SMissionRunSettings> ParseMissionRun(const std::string& argument)
{
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test.
    if (argument.rfind(kSwitch, 0) != 0) {
        return std::nullopt;
    }
    std::istringstream fields(argument.substr(std::string(kSwitch).size()));
    // Read as a signed, wider type so that "-1" or a number above the unsigned range is seen and
    // refused; reading straight into an unsigned would wrap the negative.
    long long seed = -1;
    double minutes = 0.0;
    int hitches = -1;
    char comma = 0;
    char secondComma = 0;
    // "-missionrun=7,20,1" gives seed 7, 20 minutes and hitches on. "7,20,2" fails the hitch test,
    // "7,20,1x" fails because text is left over, and !(minutes > 0.0) also refuses a NaN.
    if (!(fields >> seed >> comma >> minutes >> secondComma >> hitches) || comma != ',' || secondComma != ',' ||
        seed < 0 || seed > std::numeric_limits<unsigned int>::max() || !(minutes > 0.0) || !std::isfinite(minutes) ||
        (hitches != 0 && hitches != 1) || fields.peek() != std::char_traits<char>::eof()) {
        return std::nullopt;
    }
    return SMissionRunSettings{static_cast<unsigned int>(seed), minutes, hitches == 1};
}

CMissionRun::CMissionRun(const SMissionRunSettings& settings) : m_settings(settings)
{
    crt::SeedRandom(settings.seed);
}

bool CMissionRun::AfterFrame(const CWorldEntity* world)
{
    // Keeps the line from being printed twice when frames follow the quit message.
    if (m_bOver) {
        return true;
    }
    if (!world || !world->HasLevel()) {
        m_bOver = true;
        EndTheProgram("seed " + std::to_string(m_settings.seed) + ": the level did not start", 1);
        return true;
    }
    // Watched before the end is tested, so the final frame counts in the report.
    m_watch.Watch(*world, m_clock.PlayedSeconds());
    if (world->levelOutcome != kLevelNotEnded || m_clock.PlayedSeconds() >= m_settings.minutes * kSecondsPerMinute) {
        m_bOver = true;
        EndTheProgram(Report(*world), 0);
        return true;
    }
    ++m_iFrames;
    // Counted from 1: the frame lengths set at counts 50, 100 and so on are 0.4 s, the others 1/60
    // s.
    const bool hitch = m_settings.hitches && m_iFrames % kFramesPerHitch == 0;
    m_clock.Advance(hitch ? kHitchSeconds : kFrameSeconds);
    return false;
}

std::string CMissionRun::Report(const CWorldEntity& world) const
{
    std::ostringstream line;
    line << "seed " << m_settings.seed << ": " << OutcomeText(world.levelOutcome) << " after "
         << std::lround(m_clock.PlayedSeconds()) << " s; outside " << m_watch.GetOutsideCount() << "; stuck "
         << std::lround(m_watch.GetLongestStand()) << " s; unnamed " << CountUnnamedBots(world);
    return line.str();
}

}  // namespace gd
