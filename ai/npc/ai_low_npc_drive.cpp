/*
 * Turns a target point into the steer, forward and reverse controls of one vehicle. Update runs
 * three steps that share members, so their order matters: Orient leaves the heading, the direction
 * to the target and their alignment, Steer adds up the turns and sets the speed factor through
 * Avoidance, and Throttle reads the alignment and that factor. Nothing is driven until both a
 * vehicle and a target are set.
 */
#include "ai/npc/ai_low_npc_drive.h"

#include "ai/ai_support.h"
#include "physics/debug_lines.h"
#include "platform/crt/random.h"
#include "world/definition_records.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

constexpr float kAlignedWithin = 0.001f;
constexpr float kTurn = 0.5f;
constexpr float kAvoidTurn = 0.6f;
constexpr float kSteerDeadZone = 0.01f;
constexpr int kWobbleAbove = 326;
constexpr float kTankerLookAhead = 40.0f;
constexpr float kTankLookAhead = 80.0f;
constexpr float kTankerRadius = 1.6f;
constexpr float kTankRadius = 60.0f;
// Squares of 80 and 160 units, compared with squared distances to save the root.
constexpr float kTankerNearSq = 6400.0f;
constexpr float kTankNearSq = 25600.0f;
constexpr float kSlowPerDistanceSq = 0.0005f;
constexpr float kSlowestScale = 0.5f;
constexpr float kSlowScale = 0.8f;
constexpr float kAlignedHalf = 0.5f;
constexpr float kHalfLimit = 0.5f;
constexpr float kTurnedAwayLimit = 0.3f;
constexpr float kSpeedDivider = 35.0f;
constexpr float kStopAbove = 3.0f;
constexpr int kOverrideBelow = 327;
constexpr int kOverrideForwardBelow = 16383;

// Mostly 0; about once in 100 calls a value in [-1, 1].
float RandomWobble()
{
    // With draws of 0 to 32767, which the division below assumes, 327 of 32768 pass.
    if (crt::Random() > kWobbleAbove) {
        return 0.0f;
    }
    // A second draw is scaled: 0 gives -1 and 32767 gives 1, so a wobble can outweigh the 0.5 turn
    // towards the target.
    return static_cast<float>(crt::Random()) * 2.0f / 32767.0f - 1.0f;
}

Vec3 LookAhead(const CVehicle& vehicle, float scale)
{
    return vehicle.at * (vehicle.throttle * scale);
}

}  // namespace

CAILowNPCDrive::CAILowNPCDrive()
{
    SetName("CAILowNPCDrive");
}

bool CAILowNPCDrive::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgDebugStatus) {
        DrawLine3D(m_vProbeStart, m_vProbeEnd);
        return true;
    }
    return CEntity::HandleMessage(message);
}

void CAILowNPCDrive::SetVehicle(CVehicle* vehicle)
{
    m_pVehicle = vehicle;
    // A target left from the previous vehicle must not drive the new one.
    m_bActive = false;
}

void CAILowNPCDrive::SetTarget(float x, float z)
{
    m_fTargetX = x;
    m_fTargetZ = z;
    m_bActive = true;
}

void CAILowNPCDrive::Update(float /*t*/)
{
    if (!m_bActive || !m_pVehicle) {
        return;
    }
    Orient();
    Steer();
    Throttle();
}

void CAILowNPCDrive::Orient()
{
    m_vHeading = NormalisedXZ(m_pVehicle->at.x, m_pVehicle->at.z);
    m_vToTarget = NormalisedXZ(m_fTargetX - m_pVehicle->position.x, m_fTargetZ - m_pVehicle->position.z);
    // The dot product of two unit vectors: 1 is straight at the target, 0 at right angles, -1
    // straight away. The y of these Vec2s holds the world z.
    m_fAlignment = m_vHeading.x * m_vToTarget.x + m_vHeading.y * m_vToTarget.y;
}

float CAILowNPCDrive::TurnDirection() const
{
    // An alignment of 0.999 or more, about 2.6 degrees off, counts as straight.
    if (std::fabs(1.0f - m_fAlignment) <= kAlignedWithin) {
        return 0.0f;
    }
    // The sign of this 2D cross product gives the side: heading (1, 0) and target direction (0, 1)
    // give 1, so +0.5. A target exactly behind gives 0 and still turns, by -0.5.
    const float side = m_vToTarget.y * m_vHeading.x - m_vHeading.y * m_vToTarget.x;
    return side > 0.0f ? kTurn : -kTurn;
}

float CAILowNPCDrive::AvoidObstacle(const Vec3& P, const Vec3& L, float r1, const Vec3& Q, const Vec3& M, float r2)
{
    const Vec3 D = Q - P;
    // An obstacle beside or behind is ignored, and so is everything while the own look-ahead is
    // zero. The probe segment then keeps its last value.
    if (L.Dot(D) <= 0.0f) {
        return 0.0f;
    }
    const Vec3 E = P + L;
    const Vec3 F = Q + M;
    m_vProbeStart = P;
    m_vProbeEnd = E;
    if (!SegmentBoundsOverlapXZ(P, E, Q, F)) {
        return 0.0f;
    }
    // Positive when both look-aheads point roughly the same way, negative when they oppose, zero
    // when they cross squarely or the other one stands.
    float k = M.Dot(L);
    if (k > 0.0f) {
        if (!IsNearerThanTarget(P, E, Q, r1 + r2)) {
            return 0.0f;
        }
        k = 1.0f;
        if (F.DistanceSquared(P) > E.DistanceSquared(Q)) {
            // The factor grows with the square of the gap: 30 units give 0.45, raised to 0.5; 40
            // give 0.8; 60 give 1.8, which changes nothing. With several conflicts the lowest
            // factor stays.
            const float s = kSlowPerDistanceSq * P.DistanceSquared(Q);
            if (s < m_fSpeedScale) {
                m_fSpeedScale = std::clamp(s, kSlowestScale, kSlowScale);
            }
        }
    }
    Vec3 c;
    L.Cross(D, c);
    if (k >= 0.0f) {
        return c.y > 0.0f ? kAvoidTurn : -kAvoidTurn;
    }
    // Look-ahead directions opposed: the two tankers turn to opposite sides.
    return (c.y > 0.0f) == (P.x < Q.x) ? kAvoidTurn : -kAvoidTurn;
}

float CAILowNPCDrive::Avoidance()
{
    // Starting again from 1 lets a slowdown end once its conflict is gone.
    m_fSpeedScale = 1.0f;
    const Vec3 L = Vec3(m_vHeading.x, 0.0f, m_vHeading.y) * (m_pVehicle->throttle * kTankerLookAhead);
    const Vec3& P = m_pVehicle->position;
    const CWorldEntity* world = GetWorld();
    float turn = 0.0f;
    for (const CObjectiveVehicle* other : world->objectiveVehicles) {
        if (other && other != m_pVehicle && other->alive && other->position.DistanceSquared(P) < kTankerNearSq) {
            turn +=
                AvoidObstacle(P, L, kTankerRadius, other->position, LookAhead(*other, kTankerLookAhead), kTankerRadius);
        }
    }
    // A level without the tank has nothing of it to avoid.
    if (const CKorvathTank* tank = world->korvathTank) {
        if (tank->position.DistanceSquared(P) < kTankNearSq) {
            turn += AvoidObstacle(P, L, kTankerRadius, tank->position, LookAhead(*tank, kTankLookAhead), kTankRadius);
        }
    }
    return turn;
}

void CAILowNPCDrive::Steer()
{
    // Only the sign counts beyond the dead zone, as steering is applied at full strength. A target
    // turn of +0.5 with an avoidance of -0.6 gives -0.1, so avoiding wins.
    const float t = TurnDirection() + Avoidance() + RandomWobble();
    // Both controls are written in each branch, so the one held before is released.
    if (t > kSteerDeadZone) {
        m_pVehicle->SetSteerPositive(true, 1.0f);
        m_pVehicle->SetSteerNegative(false, 1.0f);
    } else if (t < -kSteerDeadZone) {
        m_pVehicle->SetSteerNegative(true, 1.0f);
        m_pVehicle->SetSteerPositive(false, 1.0f);
    } else {
        m_pVehicle->SetSteerNegative(false, 1.0f);
        m_pVehicle->SetSteerPositive(false, 1.0f);
    }
}

void CAILowNPCDrive::Throttle()
{
    const SVehicleDefinition* definition = m_pVehicle->GetDefinition();
    // Without a top speed there is no speed to compare with: the tanker holds.
    if (!definition || !(definition->fMaxSpeed > 0.0f)) {
        m_pVehicle->forward = false;
        m_pVehicle->reverse = false;
        return;
    }
    // An alignment of 0.7 gives 1, 0.3 gives 0.5 and -0.2 gives 0.3, so the tanker slows for sharp
    // turns.
    const float base = m_fAlignment > kAlignedHalf ? 1.0f : (m_fAlignment > 0.0f ? kHalfLimit : kTurnedAwayLimit);
    const float limit = base * m_fSpeedScale;
    // The check above keeps this divisor positive. For a top speed of 70 it is 2, so a throttle of
    // 3 gives 1.5: with limit 1 the tanker coasts, with limit 0.5 it reverses.
    const float v = m_pVehicle->throttle / (definition->fMaxSpeed / kSpeedDivider);
    if (v <= limit) {
        m_pVehicle->forward = true;
        m_pVehicle->reverse = false;
    } else if (v < kStopAbove * limit) {
        m_pVehicle->forward = false;
        m_pVehicle->reverse = false;
    } else {
        m_pVehicle->forward = false;
        m_pVehicle->reverse = true;
    }
    // About once in 100 updates a near-even draw replaces the forward control; reverse keeps the
    // value set above.
    if (crt::Random() < kOverrideBelow) {
        m_pVehicle->forward = crt::Random() < kOverrideForwardBelow;
    }
}

}  // namespace gd
