#include "world/projectile.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/world_ai.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace gd {

namespace {

// Logs the messages it is handed by id.
class CMessageLog : public CEntity {
public:
    CMessageLog(std::string tag, std::vector<std::string>* log) : m_tag(std::move(tag)), m_log(log) {}
    bool HandleMessage(const SMessage& message) override
    {
        m_log->push_back(m_tag + std::to_string(message.iId));
        return true;
    }

private:
    std::string m_tag;
    std::vector<std::string>* m_log;
};

// Counts the planning frames and the planning time handed over.
class CPlanningLog : public CWorldAI {
public:
    void RunPlanningFrame(float dt, bool, bool) override { plannedTimes.push_back(dt); }
    std::vector<float> plannedTimes;
};

// The vehicle fixture's level with a logging entity under the spawn-point, dynamic and vehicle groups.
class WorldCycle : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        SetWorldAI(&m_ai);
        // The game holds the world in its tree; messages to the world reach only an attached one.
        m_world->Attach(&m_game);
        m_world->AddToGroup(kGroupSpawnPoints, &m_spawnLog);
        m_world->AddToGroup(kGroupDynamic, &m_dynamicLog);
        m_world->AddToGroup(kGroupVehicles, &m_vehicleLog);
    }
    void TearDown() override
    {
        m_spawnLog.Detach();
        m_dynamicLog.Detach();
        m_vehicleLog.Detach();
        m_world->running = false;
        m_world->Detach();
        SetWorldAI(nullptr);
        VehicleTest::TearDown();
    }

    std::vector<std::string> m_log;
    CMessageLog m_spawnLog{"s", &m_log};
    CMessageLog m_dynamicLog{"d", &m_log};
    CMessageLog m_vehicleLog{"v", &m_log};
    CPlanningLog m_ai;
    CEntity m_game;
};

TEST_F(WorldCycle, AStoppedLevelOnlyCountsItsTimeAndNonPositiveFramesCountAsSixteenMilliseconds)
{
    m_world->running = false;
    for (const float dt : {0.0f, -1.0f, 0.5f}) {
        const float before = m_world->spawnTime;
        m_world->Update(dt);
        EXPECT_FLOAT_EQ(m_world->spawnTime - before, dt > 0.0f ? dt : 0.016f) << dt;
    }
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(m_ai.plannedTimes.empty());
}

TEST_F(WorldCycle, ARunningFrameSendsItsMessagesInOrder)
{
    m_world->running = true;
    m_world->Update(0.2f);
    // Group 4 is ahead of the dynamic group's own log in its children.
    const std::vector<std::string> drive{"v9", "d9", "v11", "d11"};
    ASSERT_GE(m_log.size(), drive.size());
    EXPECT_EQ(std::vector<std::string>(m_log.begin(), m_log.begin() + 4), drive);
    std::vector<std::string> after(m_log.begin() + 4, m_log.end());
    const std::vector<std::string> expected =
        m_physics->SteppedThisFrame() ? std::vector<std::string>{"v12", "s13", "v13", "d13", "s14", "v14", "d14"}
                                      : std::vector<std::string>{"s4",  "v4",  "d4",  "v12", "s13", "v13", "d13",
                                                                 "s14", "v14", "d14", "s16", "v16", "d16"};
    EXPECT_EQ(after, expected);
}

TEST_F(WorldCycle, OnlyAnAuthorityPlansAndOnlyOnFramesWithoutAPhysicsStep)
{
    m_world->running = true;
    m_network.authority = false;
    for (int i = 0; i < 6; ++i) {
        m_world->Update(kDt);
    }
    EXPECT_TRUE(m_ai.plannedTimes.empty()) << "a client never plans";

    m_network.authority = true;
    int unstepped = 0;
    for (int i = 0; i < 6; ++i) {
        m_world->Update(kDt);
        unstepped += m_physics->SteppedThisFrame() ? 0 : 1;
    }
    EXPECT_EQ(static_cast<int>(m_ai.plannedTimes.size()), unstepped);
    ASSERT_FALSE(m_ai.plannedTimes.empty());
    EXPECT_GT(m_ai.plannedTimes.front(), kDt) << "the client frames' time was kept for the first plan";
}

// Counts the counter broadcasts.
class CCounterNetwork : public CRecordingNetwork {
public:
    void SendMissionCounters() override { ++broadcasts; }
    void SendMissionCountersTo(const netlib::SPeerId& peer) override { joined.push_back(peer); }
    int broadcasts = 0;
    std::vector<netlib::SPeerId> joined;
};

TEST_F(WorldCycle, MissionCountersAreBroadcastFirstThenAtMostTenTimesASecondAndGoToAJoiningPeer)
{
    CCounterNetwork network;
    network.networked = true;
    SetWorldNetwork(&network);
    m_world->running = true;
    m_world->Update(0.01f);
    EXPECT_EQ(network.broadcasts, 1);
    for (int i = 0; i < 10; ++i) {
        m_world->Update(0.01f);
    }
    EXPECT_EQ(network.broadcasts, 1) << "a tenth of a second is not more than a tenth";
    m_world->Update(0.01f);
    EXPECT_EQ(network.broadcasts, 2);

    netlib::SPeerId peer{0x0100007f, 6005, 0};
    const SMessageArg peerArgument = SMessageArg::InitPeerId(&peer);
    EXPECT_TRUE(m_world->HandleMessage(SMessage{kMsgFullStateToPeer, &peerArgument, nullptr}));
    ASSERT_EQ(network.joined.size(), 1u);
    EXPECT_TRUE(network.joined[0] == peer) << "a joining peer gets the counters of its own";
    EXPECT_EQ(network.broadcasts, 2);
    SetWorldNetwork(&m_network);
}

// On the sound message, late in the frame, notes how many projectiles the world still lists.
class CProjectileCount : public CEntity {
public:
    bool HandleMessage(const SMessage& message) override
    {
        if (message.iId == kMsgSoundPositions) {
            listed.push_back(GetWorld()->projectiles.size());
        }
        return true;
    }
    std::vector<std::size_t> listed;
};

TEST_F(WorldCycle, AProjectileThatDiedStaysThroughTheFramesMessagesAndIsGoneBeforeTheNext)
{
    auto* live = new CProjectile();
    live->alive = true;
    auto* dead = new CProjectile();
    auto* later = new CProjectile();
    later->alive = true;
    m_world->projectiles = {dead, live, later};
    CProjectileCount count;
    m_world->AddToGroup(kGroupSpawnPoints, &count);
    m_world->running = true;

    m_world->Update(kDt);
    EXPECT_EQ(count.listed, std::vector<std::size_t>{3});
    EXPECT_EQ(m_world->projectiles, (std::list<CProjectile*>{live, later})) << "the live ones keep their order";

    later->alive = false;
    m_world->Update(kDt);
    EXPECT_EQ(m_world->projectiles, std::list<CProjectile*>{live});
    count.Detach();
}

}  // namespace

}  // namespace gd
