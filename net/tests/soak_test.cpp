// The soak: fifteen scripted players on loopback (127.0.0.2 to 127.0.0.16) join, say they are ready,
// put their car down at the building the players hold whenever it is out of play, drive it round with
// the throttle and some steering held, sending its motion and weapon state every 0.05 s as a client in
// step with the server would (where the server's world has the car), launch a missile from its
// launcher every few seconds, now and then rename themselves or take their own car out of play, then
// leave gracefully or vanish, and join again, for SOAK_SECONDS (20 by default) against the server in
// this process, whose world runs its cars. Every player hears the other players' cars and is heard by
// them, and no player that never went long between motions is told where its car is; the server takes
// the launches, relays them and flies the missiles until they leave the world. It reports the frames' times, the heap
// in use every ten seconds and the peak resident memory; with every player gone the server is back to its idle sizes.
// scripts/soak.sh runs it long in an optimised build without sanitizers, where the heap in use at the end is held
// within 1 MB of its level after two minutes.

#include "base/timer.h"
#include "net/tests/loopback_fixture.h"
#include "net/wire_vectors.h"
#include "platform/crt/random.h"
#include "world/projectile.h"
#include "world/weapon.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace gd {
namespace {

constexpr int kPlayers = 15;
constexpr double kSendInterval = 0.05;
constexpr double kHeapInterval = 10.0;
constexpr double kWarmUpSeconds = 120.0;
constexpr double kHeapToleranceBytes = 1024.0 * 1024.0;
// A vanished player is noticed by the server after this long.
constexpr std::uint32_t kServerTimeoutMilliseconds = 3000;
// A player drives with the throttle and this much steering held.
constexpr float kSteering = 0.3f;
// A placement the server did not take is sent again after this long.
constexpr double kPlacementRetrySeconds = 1.0;
// A player whose motions came at most this far apart never fell silent: its car kept in step.
constexpr double kLongestMeasuredMotionGap = 0.25;

double RandomSeconds(int low, int high)
{
    return low + crt::Random() % (high - low + 1);
}

struct SSoakPlayer {
    enum class EState {
        kOffline,
        kJoining,
        kPlaying
    };
    // The player's car as the server has it: awaiting a placement, driving, or on its way out of play
    // after the player took it out.
    enum class ECar {
        kAwaitingPlay,
        kDriving,
        kLeavingPlay
    };

    std::string address;
    std::unique_ptr<CScriptedClient> client;
    EState state = EState::kOffline;
    ECar carState = ECar::kAwaitingPlay;
    double deadline = 0.0;  // when the state's next step is due
    double nextSend = 0.0;
    double nextMissile = 0.0;
    double placementDue = 0.0;
    double lastMotion = 0.0;        // when it last sent its car's motion
    double longestMotionGap = 0.0;  // the longest time between two motions of its car in play
    int corrections = 0;            // times the server told it where its car is
    std::uint8_t car = 0;
    std::uint32_t shot = 0;
    int joins = 0;
    int heardOthers = 0;    // motions of the other players' cars it received
    int heardBy = 0;        // motions of its own car that another player received
    int launches = 0;       // missiles it launched from its car in play
    int heardLaunches = 0;  // the other players' launches it received
};

class Soak : public LoopbackServer {
protected:
    void SetUp() override
    {
        LoopbackServer::SetUp();
        for (int k = 3; k <= kPlayers; ++k) {
            AddCar(Vec3(100.0f + 120.0f * static_cast<float>(k % 4), kGround, 220.0f + 120.0f * (k / 4)), false);
        }
        for (int index = kPlayers; index >= 1; --index) {
            m_recycling.free.push_back(index);
        }
        m_heldBuilding = AddHeldBuilding(Vec3(320.0f, kGround, 320.0f)).position;
        m_drivers.assign(m_cars.size(), nullptr);
        GetMultiplayer().Shutdown();
        netlib::Settings settings = netlib::DefaultSettings();
        settings.timeoutMilliseconds = kServerTimeoutMilliseconds;
        GetMultiplayer().SetNetworkSettings(settings);
        GetMultiplayer().SetRoadWarriorPool(&m_recycling);
        ASSERT_TRUE(GetMultiplayer().StartServer("./scripts/Skarnholm.lua", kPlayers + 1, 6004));
        GetTimer().Reset();
        crt::SeedRandom(52);
        for (int k = 0; k < kPlayers; ++k) {
            m_players.emplace_back();
            m_players.back().address = "127.0.0." + std::to_string(k + 2);
        }
    }

    void TearDown() override
    {
        m_players.clear();
        GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());
        LoopbackServer::TearDown();
    }

    void Step(SSoakPlayer& player, double now)
    {
        switch (player.state) {
        case SSoakPlayer::EState::kOffline:
            if (now >= player.deadline) {
                player.client = std::make_unique<CScriptedClient>(player.address.c_str());
                player.client->SetName(player.address.c_str());
                player.client->Connect();
                player.state = SSoakPlayer::EState::kJoining;
                player.deadline = now + 4.0;
            }
            break;
        case SSoakPlayer::EState::kJoining:
            Joining(player, now);
            break;
        case SSoakPlayer::EState::kPlaying:
            Playing(player, now);
            break;
        }
    }

    void Joining(SSoakPlayer& player, double now)
    {
        player.client->Drain();
        for (const SReceived& packet : player.client->received) {
            auto stream =
                CBitStream::CBitStreamFromData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), false);
            SMessageHeader header;
            SJoinMessage join;
            if (packet.id == ID_JOIN && ReadMessageHeader(stream, &header) && join.Read(stream)) {
                player.car = join.roadWarrior;
                m_drivers.at(player.car) = &player;
                player.client->SendMessage(SClientReadyMessage{});
                player.state = SSoakPlayer::EState::kPlaying;
                player.carState = SSoakPlayer::ECar::kAwaitingPlay;
                player.placementDue = now;
                player.deadline = now + RandomSeconds(3, 8);
                player.nextSend = now;
                // Not within the first second: a launch may come with a rename, and the server takes one
                // rename a second, the name joined with counting as the first.
                player.nextMissile = now + RandomSeconds(2, 4);
                ++player.joins;
            }
        }
        player.client->received.clear();
        // No free car, or the server still holds the vanished self: try again later.
        if (player.state == SSoakPlayer::EState::kJoining && now >= player.deadline) {
            Leave(player, now, false);
        }
    }

    void Playing(SSoakPlayer& player, double now)
    {
        player.client->Drain();
        for (const SReceived& packet : player.client->received) {
            SProjectileLaunchMessage launch;
            if (packet.id == ID_PROJECTILE_LAUNCH && ReadReceived(packet, &launch) && launch.vehicle != player.car) {
                ++player.heardLaunches;
            }
            SVehicleMotionMessage motion;
            if (packet.id != ID_VEHICLE_MOTION || !ReadReceived(packet, &motion)) {
                continue;
            }
            // The server speaks of the player's own car only to tell it where the car is.
            if (motion.vehicle == player.car) {
                ++player.corrections;
                continue;
            }
            ++player.heardOthers;
            SSoakPlayer* driver = motion.vehicle < m_drivers.size() ? m_drivers[motion.vehicle] : nullptr;
            if (driver && driver->carState == SSoakPlayer::ECar::kDriving) {
                ++driver->heardBy;
            }
        }
        player.client->received.clear();
        if (FollowCar(player, now)) {
            Drive(player, now);
        }
        if (now >= player.deadline) {
            Leave(player, now, crt::Random() % 2 == 0);
        }
    }

    // Whether the player's car is in play and driven: a car out of play is put down at the building.
    bool FollowCar(SSoakPlayer& player, double now)
    {
        const CRoadWarrior& car = *m_cars[player.car];
        switch (player.carState) {
        case SSoakPlayer::ECar::kLeavingPlay:
            if (!car.inPlay) {
                player.carState = SSoakPlayer::ECar::kAwaitingPlay;
                player.placementDue = now;
            }
            return false;
        case SSoakPlayer::ECar::kAwaitingPlay:
            if (car.inPlay) {
                player.carState = SSoakPlayer::ECar::kDriving;
                player.lastMotion = now;
                player.nextSend = now;
                return true;
            }
            if (now >= player.placementDue) {
                SVehiclePlacementMessage placement;
                placement.vehicle = player.car;
                placement.position = {m_heldBuilding.x, m_heldBuilding.y, m_heldBuilding.z};
                placement.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
                placement.player = true;
                player.client->SendMessage(placement);
                player.placementDue = now + kPlacementRetrySeconds;
            }
            return false;
        case SSoakPlayer::ECar::kDriving:
            if (!car.inPlay) {
                player.carState = SSoakPlayer::ECar::kAwaitingPlay;
                return false;
            }
            return true;
        }
        return false;
    }

    // One motion when it is due, as a client sends on its frame: after a long frame the motions missed
    // are not sent in a burst.
    void Drive(SSoakPlayer& player, double now)
    {
        if (now >= player.nextSend) {
            SendMotionAndWeapon(player, *m_cars[player.car]);
            player.nextSend = std::max(player.nextSend + kSendInterval, now);
        }
        if (now >= player.nextMissile) {
            player.nextMissile = now + RandomSeconds(2, 5);
            SProjectileLaunchMessage launch;
            launch.stamp = GetNetTime();
            launch.owner = player.client->Interface().GetPlayerID();
            launch.shot = ++player.shot;
            launch.vehicle = player.car;
            launch.effect = 5;
            // Fired as its launcher fires, from where the server has the muzzle, at a target 60 on.
            const CWeapon& launcher = *m_cars[player.car]->GetWeapon(0);
            const Vec3 at = launcher.muzzlePoint;
            const Vec3 along = launcher.GetMuzzleDirection().Normalised();
            const Vec3 middle = at + along * 30.0f;
            const Vec3 end = at + along * (60.0f + CProjectile::kRunPastTarget);
            launch.vectors = {SVector3{at.x, at.y, at.z}, SVector3{middle.x, middle.y, middle.z},
                              SVector3{end.x, end.y, end.z}};
            player.client->SendMessage(launch);
            ++player.launches;
            const int chance = crt::Random() % 8;
            if (chance == 0) {
                player.client->SetName((player.address + " renamed " + std::to_string(player.shot)).c_str());
            } else if (chance == 1) {
                // Out of play rather than destroyed: a wreck calls the level's script, which this
                // level has none of.
                player.client->SendMessage(SVehicleResetMessage{player.car, false});
                player.carState = SSoakPlayer::ECar::kLeavingPlay;
            }
        }
    }

    // The car as a client in step with the server has it at the moment of sending, which its time stamp
    // tells: the players stepped before it in the same frame may have taken a while (a graceful leave
    // waits for its goodbye).
    static void SendMotionAndWeapon(SSoakPlayer& player, const CVehicle& car)
    {
        const double at = GetTimer().GetTime();
        player.longestMotionGap = std::max(player.longestMotionGap, at - player.lastMotion);
        player.lastMotion = at;
        SVehicleMotionMessage motion;
        motion.stamp = GetNetTime();
        motion.vehicle = player.car;
        motion.steering = kSteering;
        motion.throttle = 1.0f;
        motion.position = ToWire(car.position);
        motion.orientation = ToWire(car.orientation);
        motion.hasVelocities = true;
        motion.velocity = ToWire(car.velocity);
        motion.angularVelocity = ToWire(car.angularVelocity);
        player.client->SendMessage(motion);
        SWeaponStateMessage weapon;
        weapon.stamp = motion.stamp;
        weapon.vehicle = player.car;
        weapon.firing = crt::Random() % 4 == 0;
        weapon.target = motion.position;
        player.client->SendMessage(weapon);
    }

    // The part of the server's world cycle that the soak needs: projectiles fly and the spent ones
    // leave the world, so that the players' missiles do not pile up as they never would in play.
    // Counts the missiles that left.
    void FlyProjectiles(float dt)
    {
        const SMessageArg time = SMessageArg::InitFloat(&dt);
        SMessage step;
        step.iId = kMsgPhysicsStep;
        step.pArg1 = &time;
        for (CProjectile* projectile : m_world->projectiles) {
            projectile->HandleMessage(step);
        }
        const std::size_t flying = m_world->projectiles.size();
        m_world->RemoveDeadProjectiles();
        m_missilesFlown += static_cast<int>(flying - m_world->projectiles.size());
    }

    // Gracefully, or by vanishing: the server has to notice it by the timeout.
    void Leave(SSoakPlayer& player, double now, bool graceful)
    {
        if (m_drivers[player.car] == &player) {
            m_drivers[player.car] = nullptr;
        }
        if (graceful) {
            player.client->Interface().Disconnect(100);
        }
        player.client.reset();
        player.state = SSoakPlayer::EState::kOffline;
        player.deadline = now + RandomSeconds(1, 2);
    }

    CRecyclingPool m_recycling;
    std::vector<SSoakPlayer> m_players;
    Vec3 m_heldBuilding;
    // The player driving each car, by the car's slot.
    std::vector<SSoakPlayer*> m_drivers;
    int m_missilesFlown = 0;
};

double SoakSeconds()
{
    const char* text = std::getenv("SOAK_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 20.0;
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

TEST_F(Soak, FifteenPlayersComeAndGoAndTheServerEndsIdle)
{
    const double seconds = SoakSeconds();
    const double start = GetTimer().GetTime();
    // Reserved up front, so that the heap figures show the server's memory and not this bookkeeping:
    // a frame takes at least the loop's 5 ms pause.
    std::vector<double> frames;
    frames.reserve(static_cast<std::size_t>(seconds * 1000.0 / 5.0) + 1);
    std::vector<std::size_t> heap;
    heap.reserve(static_cast<std::size_t>(seconds / kHeapInterval) + 2);
    double lastFrame = start;
    for (double now = start; now - start < seconds; now = GetTimer().GetTime()) {
        if (now - start >= kHeapInterval * static_cast<double>(heap.size())) {
            heap.push_back(HeapInUse());
            std::printf("soak: %5.0f s heap in use %zu bytes, %zu players\n", now - start, heap.back(),
                        GetMultiplayer().GetPlayers().size());
        }
        const double frameStart = GetTimer().GetTime();
        GetMultiplayer().Update();
        WorldFrame(static_cast<float>(now - lastFrame));
        FlyProjectiles(static_cast<float>(now - lastFrame));
        lastFrame = now;
        frames.push_back(GetTimer().GetTime() - frameStart);
        for (SSoakPlayer& player : m_players) {
            Step(player, now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (SSoakPlayer& player : m_players) {
        if (player.client) {
            Leave(player, 0.0, true);
        }
    }
    const auto idle = [] {
        return GetMultiplayer().GetPlayers().empty() &&
               GetMultiplayer().GetServer()->Interface().GetConnectedPlayers() == 0;
    };
    for (int round = 0; round < 1000 && !(idle() && m_world->projectiles.empty()); ++round) {
        GetMultiplayer().Update();
        FlyProjectiles(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    const auto slow = frames.end() - std::upper_bound(frames.begin(), frames.end(), 4.0 * median);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("soak: %zu frames, median %.3f ms, longest %.3f ms, %td over four times the median; "
                "peak resident %ld KB\n",
                frames.size(), median * 1000.0, frames.back() * 1000.0, slow, usage.ru_maxrss);

    EXPECT_TRUE(idle()) << "every player and connection is gone";
    EXPECT_TRUE(m_world->projectiles.empty()) << "every missile flew out";
    EXPECT_EQ(GetMultiplayer().GetServer()->GetStaticData().players, 1);
    EXPECT_EQ(m_recycling.free.size(), static_cast<std::size_t>(kPlayers)) << "every car went back";
    for (const auto& car : m_cars) {
        EXPECT_EQ(car->ownerPeer, netlib::UNASSIGNED_PLAYER_ID);
    }
    int joins = 0;
    int launches = 0;
    int heardLaunches = 0;
    int corrections = 0;
    for (const SSoakPlayer& player : m_players) {
        joins += player.joins;
        launches += player.launches;
        heardLaunches += player.heardLaunches;
        corrections += player.corrections;
        EXPECT_GT(player.heardOthers, 0) << player.address << " heard the other players' cars";
        EXPECT_GT(player.heardBy, 0) << player.address << " was heard by the other players";
        // A car in step with the server, never long silent, is never told where it is.
        if (player.longestMotionGap < kLongestMeasuredMotionGap) {
            EXPECT_EQ(player.corrections, 0)
                << player.address << " drove honestly, its motions at most " << player.longestMotionGap << " s apart";
        }
    }
    std::printf("soak: %d joins of %d players in %.0f s, told where their cars are %d times\n", joins, kPlayers,
                seconds, corrections);
    EXPECT_GT(joins, kPlayers) << "players joined again after leaving";
    std::printf("soak: %d missiles launched, %d flew out, %d launches heard by the other players\n", launches,
                m_missilesFlown, heardLaunches);
    // A launch sent as its player leaves, or just before its car goes out of play, never flies.
    EXPECT_GT(2 * m_missilesFlown, launches) << "the server took most launches and their missiles flew";
    EXPECT_GT(heardLaunches, m_missilesFlown) << "the other players heard the launches";
#if !defined(__SANITIZE_ADDRESS__)
    const std::size_t warm = static_cast<std::size_t>(kWarmUpSeconds / kHeapInterval);
    if (heap.size() > warm + 1) {
        const double growth = static_cast<double>(heap.back()) - static_cast<double>(heap[warm]);
        EXPECT_LE(std::fabs(growth), kHeapToleranceBytes) << "heap in use after the warm-up";
    }
#endif
}

}  // namespace
}  // namespace gd
