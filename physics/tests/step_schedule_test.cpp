#include "base/profiler.h"
#include "physics/tests/physics_test_support.h"
#include "world/world_network.h"

#include <algorithm>
#include <vector>

namespace gd {
namespace {

class StepSchedule : public CPhysicsLevelTest {
protected:
    // The fixed steps the frame ran, counted by their collision passes.
    int Frame(float dt)
    {
        const int before = GetProfiler().GetCallCount("Physics Collide");
        m_physics->Update(dt);
        return GetProfiler().GetCallCount("Physics Collide") - before;
    }
};

struct SScheduleCase {
    const char* name;
    std::vector<float> frameTimes;
    std::vector<int> steps;  // per frame
};

TEST_F(StepSchedule, BurstsFollowTheTableOfFrameTimes)
{
    const SScheduleCase cases[] = {
        // Two frames owe 0.0333 s: four steps, then every third frame five.
        {"60 frames a second", std::vector<float>(9, 1.0f / 60.0f), {0, 4, 0, 0, 5, 0, 0, 5, 0}},
        {"30 frames a second", std::vector<float>(6, 1.0f / 30.0f), {4, 0, 7, 0, 6, 0}},
        {"exactly 0.0333 steps", {0.0333f}, {4}},
        {"just under 0.0333 waits", {0.0332f, 0.0001f}, {0, 4}},
        // A stalled frame is cut to 0.1 s: 11 steps in 32-bit float. The frame after a stepping frame
        // never steps, yet its time is owed: 0.09 then 0.19, cut to 0.1, runs 11 again.
        {"a stall of 0.5 s", {0.5f, 0.5f, 0.5f}, {11, 0, 11}},
        {"zero and negative frames do nothing", {0.0f, -1.0f, 0.02f, 0.0f, 0.02f}, {0, 0, 0, 0, 4}},
    };
    for (const SScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Send(*m_physics, kMsgShutdown);
        ASSERT_TRUE(Send(*m_physics, kMsgInitialise));
        std::vector<int> steps;
        for (const float dt : c.frameTimes) {
            steps.push_back(Frame(dt));
        }
        EXPECT_EQ(steps, c.steps);
    }
}

// Every machine of a networked game simulates its world on the time that passed, down to 8 frames a
// second, so that a car its owner's machine drives and the host's body of it move by the same clock:
// 40 frames step their whole time, within a frame's owing. Alone, two frames step a tenth of a second
// at most, as the single-player game always has.
TEST_F(StepSchedule, InANetworkedGameFramesDownToEightASecondStepTheirWholeTime)
{
    class CNetworkedGame : public CWorldNetwork {
    public:
        bool IsNetworked() const override { return true; }
    };
    CNetworkedGame networked;
    for (const float framesASecond : {18.0f, 15.0f, 12.0f, 8.5f}) {
        SCOPED_TRACE(framesASecond);
        const float dt = 1.0f / framesASecond;
        const auto stepped = [&](int frames) {
            Send(*m_physics, kMsgShutdown);
            EXPECT_TRUE(Send(*m_physics, kMsgInitialise));
            int steps = 0;
            for (int frame = 0; frame < frames; ++frame) {
                steps += Frame(dt);
            }
            return static_cast<float>(steps) * 0.01f;
        };
        SetWorldNetwork(&networked);
        EXPECT_NEAR(stepped(40), 40.0f * dt, dt);
        SetWorldNetwork(nullptr);
        EXPECT_LE(stepped(40), 0.1f * 22.0f) << "alone: a tenth of a second for each two frames";
    }
}

// A networked game's frame stalled for up to a second loses none of its time: the bursts after it step
// it, each no more than a quarter of a second; a longer stall loses what lies beyond the second. Alone,
// a stall loses all but its first tenth.
TEST_F(StepSchedule, InANetworkedGameAStallOfUpToASecondIsSteppedOverTheBurstsAfterIt)
{
    class CNetworkedGame : public CWorldNetwork {
    public:
        bool IsNetworked() const override { return true; }
    };
    CNetworkedGame networked;
    struct SCase {
        const char* what;
        float stall;
        bool isNetworked;
        float stepped;
    };
    const SCase cases[] = {
        {"networked, a stall of 0.9 s", 0.9f, true, 0.9f + 1.0f},
        {"networked, a stall of 1.5 s", 1.5f, true, 1.0f + 1.0f},
        {"alone, a stall of 0.9 s", 0.9f, false, 0.1f + 1.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetWorldNetwork(c.isNetworked ? &networked : nullptr);
        Send(*m_physics, kMsgShutdown);
        ASSERT_TRUE(Send(*m_physics, kMsgInitialise));
        int steps = Frame(c.stall);
        int mostInAFrame = steps;
        for (int frame = 0; frame < 30; ++frame) {
            const int stepped = Frame(1.0f / 30.0f);
            steps += stepped;
            mostInAFrame = std::max(mostInAFrame, stepped);
        }
        EXPECT_NEAR(static_cast<float>(steps) * 0.01f, c.stepped, 0.05f);
        EXPECT_LE(mostInAFrame, 26) << "a quarter of a second a burst at most";
    }
    SetWorldNetwork(nullptr);
}

TEST_F(StepSchedule, ALevelStartedAfterOneThatEndedOnAStepStepsAsTheFirstDid)
{
    const std::vector<float> frames(3, 1.0f / 30.0f);
    std::vector<int> first;
    for (const float dt : frames) {
        first.push_back(Frame(dt));
    }
    ASSERT_TRUE(m_physics->SteppedThisFrame()) << "the first level ends on a frame that stepped";
    Send(*m_physics, kMsgShutdown);
    ASSERT_TRUE(Send(*m_physics, kMsgInitialise));
    std::vector<int> again;
    for (const float dt : frames) {
        again.push_back(Frame(dt));
    }
    EXPECT_EQ(again, first);
}

TEST_F(StepSchedule, TheStallLeavesAboutOneStepOwedBack)
{
    EXPECT_EQ(Frame(0.5f), 11);
    EXPECT_NEAR(GetDynamicsEngine()->GetStepAccumulator(), -0.01f, 1e-4f);
    EXPECT_TRUE(m_physics->SteppedThisFrame());
    EXPECT_EQ(Frame(0.05f), 0);
    EXPECT_NEAR(GetDynamicsEngine()->GetStepAccumulator(), 0.04f, 1e-4f) << "the frame after still adds its time";
    EXPECT_FALSE(m_physics->SteppedThisFrame());
}

TEST_F(StepSchedule, FramesWithoutTimeOpenNoProfilerSection)
{
    const int misc = GetProfiler().GetCallCount("Physics Misc");
    const int dynamics = GetProfiler().GetCallCount("Physics Dynamics");
    const float owed = GetDynamicsEngine()->GetStepAccumulator();
    m_physics->Update(0.0f);
    m_physics->Update(-0.5f);
    EXPECT_EQ(GetProfiler().GetCallCount("Physics Misc"), misc);
    EXPECT_EQ(GetProfiler().GetCallCount("Physics Dynamics"), dynamics);
    EXPECT_EQ(GetDynamicsEngine()->GetStepAccumulator(), owed);
    m_physics->Update(0.016f);
    EXPECT_EQ(GetProfiler().GetCallCount("Physics Misc"), misc + 1);
    EXPECT_EQ(GetProfiler().GetCallCount("Physics Dynamics"), dynamics + 1);
}

TEST_F(StepSchedule, UnsteppedTimeCountsFromTheLastFrameWithoutSteps)
{
    Frame(0.016f);
    EXPECT_FALSE(m_physics->SteppedThisFrame());
    EXPECT_EQ(m_physics->GetUnsteppedTime(), 0.0f) << "the first frame does not step and clears it";
    ASSERT_EQ(Frame(0.02f), 4);
    EXPECT_FLOAT_EQ(m_physics->GetUnsteppedTime(), 0.02f);
    ASSERT_EQ(Frame(0.03f), 0);
    EXPECT_EQ(m_physics->GetUnsteppedTime(), 0.0f);
}

}  // namespace
}  // namespace gd
