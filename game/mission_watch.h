#pragma once

#include "base/vectors.h"
#include "game/stand_window.h"

#include <cstddef>
#include <vector>

// What a no-input run of a level watches on every frame: the cars (road warriors, tankers and the
// Korvath) found beyond the terrain's edge at any time, and the longest time in which all of a car's
// positions lay within 10 units of one spot (measured as the stand window says) while it was in play
// and not parked on purpose: a road warrior or tanker holding a building, that is inside its capture
// zone, or the Korvath stopped by its crew.
namespace gd {

class CWorldEntity;

class CMissionWatch {
public:
    static constexpr float kStandingReach = 10.0f;

    // Every car of the world at the seconds played.
    void Watch(const CWorldEntity& world, double time);
    // One car: `standing` false (out of play, or parked on purpose) starts its stand again.
    void SeeCar(std::size_t car, double time, const Vec3& position, bool standing, bool outside);

    int GetOutsideCount() const { return m_iOutside; }
    double GetLongestStand() const { return m_dLongestStand; }

private:
    struct SCarTrack {
        bool foundOutside = false;
        CStandWindow stand{kStandingReach};
    };

    std::vector<SCarTrack> m_cars;
    int m_iOutside = 0;
    double m_dLongestStand = 0.0;
};

// The world's bots still named "NoNameAI": every road warrior but the local player's.
int CountUnnamedBots(const CWorldEntity& world);

}  // namespace gd
