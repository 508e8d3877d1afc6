#include "ai/roadwarrior/ai_low_rw_drive.h"

#include "ai/ai_support.h"
#include "ai/line_of_sight.h"
#include "base/message.h"
#include "platform/crt/random.h"
#include "world/definition_records.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/obstacle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/wheeled_vehicle.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

// The way towards its target a car must make between two stuck checks, or the turn towards it (20
// degrees) under way (3 units a second): a car turning round for a target behind it comes no nearer for
// longer than a check, and backed out as stuck it was sent round from there, a stand of most of 10 s where
// the turn took 4. A car pressed against another pivots as slowly as it creeps, and is stuck.
constexpr float kLeastWay = 2.0f;
constexpr float kLeastTurn = 0.35f;
constexpr float kTurningSpeed = 3.0f;
constexpr double kReverseTime = 1.5;
// A car pinned against a boulder, a building or another car, which moves less than half a unit in this
// time, backs out at once rather than at the next stuck check. Out in the open a car that slow is still
// climbing: a heavy car starting up a bank moves little more.
constexpr double kPinCheckInterval = 1.5;
constexpr float kLeastMoveSq = 0.25f;
// A car still rolling back from its backing out faster than this has not yet begun to drive on.
constexpr float kRollingBack = 0.5f;
constexpr float kPinningCarSq = 100.0f;
// Two cars pressed into each other, each steering for a target behind it, pushed each other along at a
// unit or so a second, too fast for the pin check, and the one pushed came nearer its target: they stood
// locked together for a quarter of a minute. A car slower than this with another car's middle this near,
// their bodies touching, for the pin check's time backs out.
constexpr float kTouchingCarSq = 16.0f;
constexpr float kPressingSpeed = 3.0f;
// A bot holding a building brakes while it rolls faster than this, so that it comes to rest there rather
// than coasting on down the hill, and lets a slower push move it: a tanker on its way out of a depot
// shoves a car in its road aside.
constexpr float kHoldCreep = 3.0f;
// How hard a bot on its way to a stop plans to brake, in units a second per second: sent to hold a
// building it reached at speed, a car braked on past the building's yard and held there.
constexpr float kStoppingDeceleration = 5.0f;
constexpr int kReverseSteerSpan = 201;
constexpr int kReverseSteerOffset = 100;
constexpr float kReverseSteerThreshold = 30.0f;

constexpr float kAligned = 0.99f;
constexpr float kFineSteerAlignment = 0.5f;
constexpr float kTargetTurn = 0.5f;
constexpr float kSteerDeadZone = 0.01f;
constexpr int kNoiseChance = 327;

constexpr float kCarLookAhead = 40.0f;
constexpr float kCarRadius = 1.6f;
// A tanker is longer than a car.
constexpr float kTankerRadius = 3.5f;
constexpr float kCarNearSq = 6400.0f;
constexpr float kTankLookAhead = 80.0f;
constexpr float kTankRadius = 80.0f;
constexpr float kTankNearSq = 25600.0f;
constexpr float kYieldScale = 0.0005f;
constexpr float kYieldMost = 0.8f;
constexpr float kYieldLeast = 0.5f;
constexpr float kAvoidTurn = 0.61f;

constexpr float kObstacleNearSq = 4225.0f;
constexpr int kProbeFlags = 47;
constexpr float kProbeLift = 0.3f;
constexpr float kProbeEndLift = 0.6f;
constexpr float kProbeInset = 0.75f;
constexpr float kProbeAhead = 20.0f;
constexpr float kProbeSide = 5.0f;
constexpr float kProbeTurn = 0.62f;

constexpr float kFullSpeedAlignment = 0.9f;
constexpr float kSlowGain = 0.7f;
constexpr float kSlowBase = 0.3f;
constexpr float kBrakeRatio = 3.0f;
constexpr int kHalfChance = 16383;

bool IsBlocked(const Vec3& from, const Vec3& to)
{
    return !IsLineOfSightClearForAI(from, to, kProbeFlags);
}

}  // namespace

CAILowRWDrive::CAILowRWDrive()
{
    SetName("CAILowRWDrive");
}

bool CAILowRWDrive::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgDebugStatus) {
        return true;
    }
    return CEntity::HandleMessage(message);
}

void CAILowRWDrive::Bind(CVehicle* vehicle)
{
    m_pVehicle = vehicle;
    m_bHasTarget = false;
    m_fNearest = kNoWayYet;
    m_fNearestAtCheck = kNoWayYet;
    m_dLastStuckCheck = m_dClock - kStuckCheckInterval;
    m_recentPlaces.clear();
    m_dPressedSince = m_dClock;
    if (vehicle) {
        m_recentPlaces.push_back({m_dClock, vehicle->position});
    }
    m_bReversing = false;
    m_fSteerAmount = 1.0f;
}

void CAILowRWDrive::SetTarget(float x, float z)
{
    m_fTargetX = x;
    m_fTargetZ = z;
    m_bHasTarget = true;
    m_bReversing = false;
    m_fNearest = kNoWayYet;
    m_fNearestAtCheck = kNoWayYet;
}

void CAILowRWDrive::Stop()
{
    m_bHasTarget = false;
    m_bReversing = false;
    if (!m_pVehicle) {
        return;
    }
    m_pVehicle->forward = false;
    m_pVehicle->reverse = false;
    ReleaseSteering();
}

void CAILowRWDrive::SetStopPoint(const Vec2& point)
{
    m_vStopPoint = point;
    m_bStopping = true;
}

void CAILowRWDrive::Update(float t)
{
    m_dClock += t;
    if (!m_pVehicle) {
        return;
    }
    if (!m_bHasTarget) {
        BrakeToACreep();
        return;
    }
    const float distance = DistanceToTarget();
    m_fNearest = std::min(m_fNearest, distance);
    if (IsOverturned()) {
        // On its side or roof the car makes no way until it is righted where it lies: counted as stuck, it
        // backed out and went round from there, a stand of most of 10 s where driving on took 2.
        m_fNearest = distance;
        RestartStuckChecks();
        // Nor does it back out: a backing out begun as it rolled ended only at the stuck check a whole
        // interval after it was righted, 3 s of reversing where it could have driven on.
        m_bReversing = false;
    }
    StuckCheck();
    PinCheck();
    if (m_bReversing) {
        Reverse();
        return;
    }
    ComputeHeading();
    Steer();
    Throttle();
}

void CAILowRWDrive::StuckCheck()
{
    if (m_dClock - m_dLastStuckCheck < kStuckCheckInterval) {
        return;
    }
    m_dLastStuckCheck = m_dClock;
    // Moving is not making way: a car rocking back and forth against a bank it cannot climb moves
    // several units between checks and comes no nearer.
    const float way = m_fNearestAtCheck - m_fNearest;
    const float angle = AngleToTarget();
    const float turned = m_fAngleAtCheck - angle;
    m_fNearestAtCheck = m_fNearest;
    m_fAngleAtCheck = angle;
    const Vec3& velocity = m_pVehicle->velocity;
    if (turned >= kLeastTurn && std::hypot(velocity.x, velocity.z) >= kTurningSpeed && !m_bReversing) {
        // Turning round, it is measured from here: a car that overran its target made no way on its drive
        // back until it was nearer than where it had passed.
        m_fNearest = DistanceToTarget();
        m_fNearestAtCheck = m_fNearest;
        return;
    }
    if (way < kLeastWay && !m_bReversing) {
        StartReversing();
        // The next check comes after the reverse manoeuvre, half the interval later.
        m_dLastStuckCheck -= kReverseTime;
    } else {
        m_bReversing = false;
    }
}

void CAILowRWDrive::PinCheck()
{
    const Vec3& here = m_pVehicle->position;
    // The time it measures starts when a manoeuvre ends, and again while the car still rolls back from it:
    // a car that backed out, rolled to a stand and drove on was back where the manoeuvre ended after
    // 1.5 s, counted as pinned and backed out again and again, in the open, for a quarter of a minute.
    if (m_bReversing || ForwardSpeed() < -kRollingBack) {
        m_dPressedSince = m_dClock;
        m_recentPlaces.clear();
        m_recentPlaces.push_back({m_dClock, here});
        return;
    }
    m_recentPlaces.push_back({m_dClock, here});
    // Measured at every pass from where the car was 1.5 s before: measured once every 1.5 s, a car pinned
    // just after a measure stood there up to 3 s.
    while (m_recentPlaces.size() > 1 && m_dClock - m_recentPlaces[1].time >= kPinCheckInterval) {
        m_recentPlaces.pop_front();
    }
    const SPlace& then = m_recentPlaces.front();
    if (m_dClock - then.time < kPinCheckInterval) {
        return;
    }
    if (!IsRoadWarriorWithin(kTouchingCarSq) || m_pVehicle->velocity.Length() >= kPressingSpeed) {
        m_dPressedSince = m_dClock;
    }
    const bool pinned = here.DistanceSquaredXZ(then.position) < kLeastMoveSq && (IsObstacleNear() || IsCarNear());
    if (pinned || m_dClock - m_dPressedSince >= kPinCheckInterval) {
        StartReversing();
        // The stuck check that ends the manoeuvre comes after it.
        m_dLastStuckCheck = m_dClock - (kStuckCheckInterval - kReverseTime);
        m_fNearestAtCheck = m_fNearest;
    }
}

float CAILowRWDrive::DistanceToTarget() const
{
    return std::hypot(m_fTargetX - m_pVehicle->position.x, m_fTargetZ - m_pVehicle->position.z);
}

float CAILowRWDrive::AngleToTarget() const
{
    const Vec2 heading = NormalisedXZ(m_pVehicle->at.x, m_pVehicle->at.z);
    const Vec2 toTarget = NormalisedXZ(m_fTargetX - m_pVehicle->position.x, m_fTargetZ - m_pVehicle->position.z);
    return std::acos(std::clamp(heading.x * toTarget.x + heading.y * toTarget.y, -1.0f, 1.0f));
}

bool CAILowRWDrive::IsOverturned() const
{
    const auto* wheeled = dynamic_cast<const CWheeledVehicle*>(m_pVehicle);
    return wheeled && wheeled->overturnedTime > 0.0f;
}

void CAILowRWDrive::RestartStuckChecks()
{
    m_dLastStuckCheck = m_dClock;
    m_fNearestAtCheck = m_fNearest;
    m_fAngleAtCheck = AngleToTarget();
    m_dPressedSince = m_dClock;
    m_recentPlaces.clear();
    m_recentPlaces.push_back({m_dClock, m_pVehicle->position});
}

void CAILowRWDrive::StartReversing()
{
    if (m_bReversing) {
        return;
    }
    ++m_iStuckCount;
    m_bReversing = true;
    m_fReverseSteer = static_cast<float>(crt::Random() % kReverseSteerSpan - kReverseSteerOffset);
    // Backing out, the car swings its nose towards its target, so that it drives on round the thing it
    // stood against as a driver's three-point turn does: steered at random, a car that stood against a
    // crate with its way beyond it backed away and drove into the crate again.
    const Vec2 heading = NormalisedXZ(m_pVehicle->at.x, m_pVehicle->at.z);
    const Vec2 toTarget = NormalisedXZ(m_fTargetX - m_pVehicle->position.x, m_fTargetZ - m_pVehicle->position.z);
    if (heading.x * toTarget.x + heading.y * toTarget.y < kAligned) {
        const float side = toTarget.y * heading.x - heading.y * toTarget.x;
        m_fReverseSteer = side > 0.0f ? -kReverseSteerOffset : kReverseSteerOffset;
    }
}

void CAILowRWDrive::Reverse()
{
    ReleaseSteering();
    if (m_fReverseSteer >= kReverseSteerThreshold) {
        m_pVehicle->SetSteerPositive(true, 1.0f);
    } else if (m_fReverseSteer <= -kReverseSteerThreshold) {
        m_pVehicle->SetSteerNegative(true, 1.0f);
    }
    m_pVehicle->forward = false;
    m_pVehicle->reverse = true;
}

void CAILowRWDrive::ComputeHeading()
{
    m_vHeading = NormalisedXZ(m_pVehicle->at.x, m_pVehicle->at.z);
    m_vToTarget = NormalisedXZ(m_fTargetX - m_pVehicle->position.x, m_fTargetZ - m_pVehicle->position.z);
    m_fAlignment = m_vHeading.x * m_vToTarget.x + m_vHeading.y * m_vToTarget.y;
}

void CAILowRWDrive::Steer()
{
    float sum = TargetTerm();
    sum += MoverAvoidance();
    sum += ObstacleProbe();
    if (crt::Random() < kNoiseChance) {
        sum += static_cast<float>(crt::Random()) / static_cast<float>(crt::kRandMax) * 2.0f - 1.0f;
    }
    // The sum says which way the nose is to turn. Rolling backwards, as a car does for a second or more
    // after backing out, the wheels turn it the other way: steered as if driving on, a car swung its nose
    // away from the way round it had just backed out towards and drove into what it had stood against.
    if (ForwardSpeed() < -kRollingBack) {
        sum = -sum;
    }
    if (sum > kSteerDeadZone) {
        m_pVehicle->SetSteerPositive(true, m_fSteerAmount);
        m_pVehicle->SetSteerNegative(false, 1.0f);
    } else if (sum < -kSteerDeadZone) {
        m_pVehicle->SetSteerNegative(true, m_fSteerAmount);
        m_pVehicle->SetSteerPositive(false, 1.0f);
    } else {
        ReleaseSteering();
    }
}

float CAILowRWDrive::TargetTerm()
{
    if (m_fAlignment >= kAligned) {
        return 0.0f;
    }
    m_fSteerAmount = m_fAlignment > kFineSteerAlignment ? 2.0f * (1.0f - m_fAlignment) : 1.0f;
    const float side = m_vToTarget.y * m_vHeading.x - m_vHeading.y * m_vToTarget.x;
    return side > 0.0f ? kTargetTurn : -kTargetTurn;
}

float CAILowRWDrive::MoverAvoidance()
{
    m_fSpeedFactor = 1.0f;
    const Vec3& here = m_pVehicle->position;
    const Vec3 lookAhead = Vec3(m_vHeading.x, 0.0f, m_vHeading.y) * (m_pVehicle->throttle * kCarLookAhead);
    float total = 0.0f;
    const CWorldEntity* world = GetWorld();
    for (const CRoadWarrior* other : world->roadWarriors) {
        if (!other || other == m_pVehicle || !other->alive || here.DistanceSquaredXZ(other->position) >= kCarNearSq) {
            continue;
        }
        total += AvoidMover(here, lookAhead, kCarRadius, other->position, other->at * (other->throttle * kCarLookAhead),
                            kCarRadius);
    }
    // The tankers too: an escort sent to cover one raced up behind it and drove into it, and the two stood
    // locked together.
    for (const CObjectiveVehicle* tanker : world->objectiveVehicles) {
        if (!tanker || !tanker->alive || here.DistanceSquaredXZ(tanker->position) >= kCarNearSq) {
            continue;
        }
        total += AvoidMover(here, lookAhead, kCarRadius, tanker->position,
                            tanker->at * (tanker->throttle * kCarLookAhead), kTankerRadius);
    }
    if (const CKorvathTank* tank = world->korvathTank) {
        if (here.DistanceSquaredXZ(tank->position) < kTankNearSq) {
            total += AvoidMover(here, lookAhead, kCarRadius, tank->position,
                                tank->at * (tank->throttle * kTankLookAhead), kTankRadius);
        }
    }
    if (total != 0.0f) {
        m_fSteerAmount = 1.0f;
    }
    return total;
}

float CAILowRWDrive::AvoidMover(const Vec3& p, const Vec3& l, float rA, const Vec3& q, const Vec3& m, float rB)
{
    const Vec3 d = q - p;
    if (l.Dot(d) <= 0.0f) {
        return 0.0f;
    }
    const Vec3 p2 = p + l;
    const Vec3 q2 = q + m;
    bool yield = false;
    if (SegmentBoundsOverlapXZ(p, p2, q, q2)) {
        yield = m.Dot(l) > 0.0f;
    } else if (IsNearerThanTarget(p, p2, q, rA + rB)) {
        yield = true;
    } else {
        return 0.0f;
    }
    // The one that would reach the other's place first slows down.
    if (yield && q2.DistanceSquared(p) > p2.DistanceSquaredXZ(q)) {
        const float candidate = p.DistanceSquaredXZ(q) * kYieldScale;
        if (candidate < m_fSpeedFactor) {
            m_fSpeedFactor = std::max(kYieldLeast, std::min(candidate, kYieldMost));
        }
    }
    return l.z * d.x - l.x * d.z > 0.0f ? kAvoidTurn : -kAvoidTurn;
}

bool CAILowRWDrive::IsObstacleNear() const
{
    const CWorldEntity* world = GetWorld();
    const Vec3& here = m_pVehicle->position;
    for (const CObstacle* obstacle : world->obstacles) {
        if (obstacle && here.DistanceSquaredXZ(obstacle->position) <= kObstacleNearSq) {
            return true;
        }
    }
    for (const CSpawnPoint* spawn : world->spawnPoints) {
        if (spawn && here.DistanceSquaredXZ(spawn->position) <= kObstacleNearSq) {
            return true;
        }
    }
    return false;
}

float CAILowRWDrive::ObstacleProbe()
{
    if (!IsObstacleNear()) {
        return 0.0f;
    }
    m_fSteerAmount = 1.0f;
    const Vec3 f = m_pVehicle->at.Normalised();
    const Vec3 up = m_pVehicle->up.Normalised();
    Vec3 s;
    up.Cross(f, s);
    if (!s.IsZero()) {
        s.Normalize();
    }
    const Vec3 base = m_pVehicle->position + up * kProbeLift;
    const Vec3 aheadEnd = m_pVehicle->position + f * kProbeAhead + up * kProbeEndLift;
    bool a = IsBlocked(base - s * kProbeInset, aheadEnd - s * kProbeSide);
    bool b = IsBlocked(base + s * kProbeInset, aheadEnd + s * kProbeSide);
    // A crate straight in the car's way lies between the two rays ahead until the car is upon it: it drove
    // into it and stood against it. Seen on the line ahead, it blocks the way as both rays would.
    if (!a && !b && IsBlocked(base, aheadEnd)) {
        a = true;
        b = true;
    }
    const bool c = IsBlocked(base, base - s * kProbeSide);
    const bool d = IsBlocked(base, base + s * kProbeSide);
    if (!a && !b && !c && !d) {
        return 0.0f;
    }
    const int score = (a ? 2 : 0) - (b ? 2 : 0) + (c ? 1 : 0) - (d ? 1 : 0);
    if (score > 0) {
        return -kProbeTurn;
    }
    if (score < 0) {
        return kProbeTurn;
    }
    if (a && b && !c && !d) {
        return -kProbeTurn;
    }
    if (a && b && c && d && !m_bReversing) {
        // Walled in on every side: back out.
        m_dLastStuckCheck = m_dClock;
        m_fNearestAtCheck = m_fNearest;
        StartReversing();
    }
    return 0.0f;
}

void CAILowRWDrive::Throttle()
{
    float c = kSlowBase;
    if (m_fAlignment > kFullSpeedAlignment) {
        c = 1.0f;
    } else if (m_fAlignment > 0.0f) {
        c = kFullSpeedAlignment / m_fAlignment * kSlowGain + kSlowBase;
    }
    const float limit = c * m_fSpeedFactor;
    // The definition is read at each pass: a road warrior's is replaced when it respawns.
    const SVehicleDefinition* definition = m_pVehicle->GetDefinition();
    if (!definition || definition->fMaxSpeed <= 0.0f) {
        // No top speed to measure against: the car holds.
        m_pVehicle->forward = false;
        m_pVehicle->reverse = false;
        return;
    }
    // The layer always drives forwards at its target: a car rolling backwards makes no headway towards
    // it and counts as standing, so that it presses forward again rather than braking on into reverse.
    const float ratio = ForwardSpeed() < 0.0f ? 0.0f : m_pVehicle->velocity.Length() / definition->fMaxSpeed;
    if (m_bStopping && ratio > StoppingSpeed() / definition->fMaxSpeed) {
        m_pVehicle->forward = false;
        m_pVehicle->reverse = true;
        return;
    }
    if (ratio <= limit) {
        m_pVehicle->forward = true;
        m_pVehicle->reverse = false;
    } else if (ratio >= kBrakeRatio * limit) {
        m_pVehicle->forward = false;
        m_pVehicle->reverse = true;
    } else {
        m_pVehicle->forward = false;
        m_pVehicle->reverse = false;
    }
    if (crt::Random() < kNoiseChance) {
        m_pVehicle->forward = crt::Random() < kHalfChance;
    }
}

float CAILowRWDrive::StoppingSpeed() const
{
    const float left = std::hypot(m_vStopPoint.x - m_pVehicle->position.x, m_vStopPoint.y - m_pVehicle->position.z);
    return std::sqrt(2.0f * kStoppingDeceleration * left);
}

bool CAILowRWDrive::IsCarNear() const
{
    if (IsRoadWarriorWithin(kPinningCarSq)) {
        return true;
    }
    const Vec3& here = m_pVehicle->position;
    for (const CObjectiveVehicle* tanker : GetWorld()->objectiveVehicles) {
        if (tanker && tanker->alive && here.DistanceSquaredXZ(tanker->position) < kPinningCarSq) {
            return true;
        }
    }
    return false;
}

bool CAILowRWDrive::IsRoadWarriorWithin(float distanceSq) const
{
    const Vec3& here = m_pVehicle->position;
    for (const CRoadWarrior* other : GetWorld()->roadWarriors) {
        if (other && other != m_pVehicle && other->alive && here.DistanceSquaredXZ(other->position) < distanceSq) {
            return true;
        }
    }
    return false;
}

float CAILowRWDrive::ForwardSpeed() const
{
    const Vec3& velocity = m_pVehicle->velocity;
    const Vec2 heading = NormalisedXZ(m_pVehicle->at.x, m_pVehicle->at.z);
    return velocity.x * heading.x + velocity.z * heading.y;
}

void CAILowRWDrive::BrakeToACreep()
{
    const Vec3& velocity = m_pVehicle->velocity;
    const float along = velocity.x * m_pVehicle->at.x + velocity.z * m_pVehicle->at.z;
    m_pVehicle->forward = along < -kHoldCreep;
    m_pVehicle->reverse = along > kHoldCreep;
}

void CAILowRWDrive::ReleaseSteering()
{
    m_pVehicle->SetSteerNegative(false, 1.0f);
    m_pVehicle->SetSteerPositive(false, 1.0f);
}

}  // namespace gd
