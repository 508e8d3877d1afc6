#pragma once

#include <cstdint>
#include <deque>

// The latest stretch of one car's positions that could all lie within a reach of one spot, kept as
// frames arrive. A stretch fits when its horizontal bounding box fits inside the circle of the reach
// around the box's centre (the box's diagonal at most twice the reach); a car driving to and fro
// along a line of twice the reach fits, one wandering a box wider than that does not. Every new
// position drops the oldest ones until the stretch fits again, so the stretch ending at each frame is
// the longest that fits.
namespace gd {

class CStandWindow {
public:
    explicit CStandWindow(float reach) : m_fReach(reach) {}

    // Adds the position (x, z) seen at `time`; the seconds the fitting stretch now spans.
    double See(double time, float x, float z);
    void Clear();

private:
    struct SExtreme {
        std::uint64_t index;
        float value;
    };
    // The stretch's lowest (or, with `highest`, highest) value of one axis stays at the deque's front.
    static void Push(std::deque<SExtreme>& extremes, std::uint64_t index, float value, bool highest);
    bool Fits() const;
    void DropOldest();

    float m_fReach;
    std::deque<double> m_times;
    std::uint64_t m_firstIndex = 0;
    std::uint64_t m_nextIndex = 0;
    std::deque<SExtreme> m_lowX;
    std::deque<SExtreme> m_highX;
    std::deque<SExtreme> m_lowZ;
    std::deque<SExtreme> m_highZ;
};

}  // namespace gd
