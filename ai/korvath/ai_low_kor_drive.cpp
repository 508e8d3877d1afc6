/*
 * Drives one vehicle towards a point in the x-z plane by switching its steering and forward
 * controls on and off. Each Update runs Orient first, because Steer and Throttle both work from
 * the heading and alignment it stores. Between updates the owner moves the target point or sets
 * m_bStopped, which makes both later steps let go of the controls. Only the start offset is shared
 * between drives; the rest of the state belongs to one vehicle.
 */
#include "ai/korvath/ai_low_kor_drive.h"

#include "ai/ai_support.h"
#include "ai/vehicle_facts.h"
#include "base/timer.h"
#include "script/script_call.h"
#include "world/definition_records.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <cmath>

namespace gd {

namespace {

constexpr float kStartOffsetStep = 25.0f;
constexpr float kStartX = 600.0f;
constexpr float kStartZ = 150.0f;

constexpr float kAlignedWithin = 0.001f;
constexpr float kNearlyAligned = 0.9f;
constexpr float kSteerGain = 10.0f;
constexpr float kTurn = 0.5f;
// Larger than kTurn, so that avoidance wins when the two disagree: -0.5 + 0.6 leaves 0.1, still
// outside the dead zone of 0.01.
constexpr float kAvoidTurn = 0.6f;
constexpr float kSteerDeadZone = 0.01f;
// The names ending in Sq hold squared distances, which spares a square root: 100 is 10 units, 3600
// is 60 and 2500 is 50.
constexpr float kDroneSpacingSq = 100.0f;
constexpr float kSameSpotSq = 0.01f;
constexpr float kTankSpacingSq = 3600.0f;
constexpr float kNoPushSq = 0.01f;
constexpr float kRoadWarriorNearSq = 2500.0f;
constexpr float kSlowScale = 0.5f;
constexpr float kDroneFullSpeedAlignment = 0.8f;
constexpr float kDroneHalfAlignment = 0.5f;
constexpr float kDroneAlignmentGain = 0.75f;
constexpr float kDroneLeastFactor = 0.2f;

// Shared by every drive: where the next one made starts aiming.
float g_startOffset = 0.0f;

}  // namespace

CAILowKorDrive::CAILowKorDrive()
{
    SetName("CAILowKorDrive");
}

CAILowKorDrive::~CAILowKorDrive()
{
    if (g_startOffset != 0.0f) {
        g_startOffset = 0.0f;
    }
}

void CAILowKorDrive::ResetStartOffset()
{
    g_startOffset = 0.0f;
}

void CAILowKorDrive::Init(CVehicle* vehicle)
{
    m_pVehicle = vehicle;
    g_startOffset += kStartOffsetStep;
    // The first drive after a reset aims at (575, 175), the second at (550, 200).
    SetTarget(kStartX - g_startOffset, g_startOffset + kStartZ);
    m_bStopped = false;
    m_fTurnStart = 0.0f;
    m_fMaxTurnTime = CallScriptFunction<float>("GetKorTurnMaxTime");
    m_fSpeedScale = 1.0f;
}

void CAILowKorDrive::SetTarget(float x, float z)
{
    m_fTargetX = x;
    m_fTargetZ = z;
}

void CAILowKorDrive::Update()
{
    if (!m_pVehicle) {
        return;
    }
    Orient();
    Steer();
    Throttle();
}

bool CAILowKorDrive::IsTurnTimedOut()
{
    if (m_fTurnStart == 0.0f) {
        return false;
    }
    if (static_cast<float>(GetTimer().GetTime()) - m_fTurnStart > m_fMaxTurnTime) {
        m_fTurnStart = 0.0f;
        return true;
    }
    return false;
}

bool CAILowKorDrive::IsDrone() const
{
    return m_pVehicle->vehicleType == kVehicleClassDrone;
}

void CAILowKorDrive::Orient()
{
    m_vHeading = NormalisedXZ(m_pVehicle->at.x, m_pVehicle->at.z);
    m_vToTarget = NormalisedXZ(m_fTargetX - m_pVehicle->position.x, m_fTargetZ - m_pVehicle->position.z);
    // Both vectors hold the world's z in their y. Their dot product is the cosine of the angle
    // between them: 1 is dead ahead, 0 is square to the side, -1 is behind.
    m_fAlignment = m_vHeading.x * m_vToTarget.x + m_vHeading.y * m_vToTarget.y;
}

float CAILowKorDrive::TurnDirection()
{
    // Within about 2.6 degrees there is no turn. m_fSteerAmount keeps its old value, which goes
    // unused unless DroneAvoidanceTurn asks for a turn, and that sets the amount itself.
    if (std::fabs(1.0f - m_fAlignment) <= kAlignedWithin) {
        return 0.0f;
    }
    // The steering eases off inside about 26 degrees: an alignment of 0.95 gives 0.5, and 0.9
    // gives 1, so the amount does not jump at the threshold.
    m_fSteerAmount = m_fAlignment > kNearlyAligned ? (1.0f - m_fAlignment) * kSteerGain : 1.0f;
    // The sign of this cross product tells the side the target lies on. A target exactly behind
    // gives 0 and takes the negative turn, so the vehicle still comes round.
    const float side = m_vToTarget.y * m_vHeading.x - m_vHeading.y * m_vToTarget.x;
    return side > 0.0f ? kTurn : -kTurn;
}

float CAILowKorDrive::DroneAvoidanceTurn()
{
    const CWorldEntity* world = GetWorld();
    const Vec3& here = m_pVehicle->position;
    Vec3 push;
    for (const CDrone* other : world->drones) {
        if (!other) {
            continue;
        }
        const float d2 = here.DistanceSquaredXZ(other->position);
        // The lower bound skips a drone at this very spot, this vehicle's own entry included,
        // since it gives no direction to be pushed in.
        if (d2 > kSameSpotSq && d2 < kDroneSpacingSq) {
            push += (here - other->position).Normalised();
        }
    }
    // Without a tank there is nothing of it to keep away from.
    if (const CKorvathTank* tank = world->korvathTank) {
        if (here.DistanceSquaredXZ(tank->position) < kTankSpacingSq) {
            const Vec3 away = here - tank->position;
            push += away.IsZero() ? away : away.Normalised();
        }
    }
    // Pushes can cancel: drones 5 units away on opposite sides, at the same height, add up to
    // nothing, and the drone then just follows its target.
    if (push.x * push.x + push.z * push.z <= kNoPushSq) {
        return 0.0f;
    }
    // Replaces the gentler amount TurnDirection may have set, so this has to run after it.
    m_fSteerAmount = 1.0f;
    const Vec2 h = NormalisedXZ(m_vHeading.x, m_vHeading.y);
    const Vec2 a = NormalisedXZ(push.x, push.z);
    return h.x * a.y - h.y * a.x > 0.0f ? kAvoidTurn : -kAvoidTurn;
}

void CAILowKorDrive::Steer()
{
    if (m_bStopped) {
        m_pVehicle->SetSteerNegative(false, 1.0f);
        m_pVehicle->SetSteerPositive(false, 1.0f);
        m_fTurnStart = 0.0f;
        return;
    }
    float turn = TurnDirection();
    if (IsDrone()) {
        turn += DroneAvoidanceTurn();
    }
    // Only the sign of the sum matters from here on; how hard to steer comes from m_fSteerAmount.
    // The opposite control is released each time so that both are never held together.
    if (turn > kSteerDeadZone) {
        m_pVehicle->SetSteerPositive(true, m_fSteerAmount);
        m_pVehicle->SetSteerNegative(false, 1.0f);
    } else if (turn < -kSteerDeadZone) {
        m_pVehicle->SetSteerNegative(true, m_fSteerAmount);
        m_pVehicle->SetSteerPositive(false, 1.0f);
    } else {
        m_pVehicle->SetSteerNegative(false, 1.0f);
        m_pVehicle->SetSteerPositive(false, 1.0f);
    }
    m_fTurnStart = 0.0f;
}

void CAILowKorDrive::Throttle()
{
    if (m_bStopped) {
        m_pVehicle->forward = false;
        m_pVehicle->reverse = false;
        return;
    }
    m_fSpeedScale = 1.0f;
    if (IsDrone()) {
        for (const CRoadWarrior* car : GetWorld()->roadWarriors) {
            if (car && m_pVehicle->position.DistanceSquaredXZ(car->position) < kRoadWarriorNearSq) {
                m_fSpeedScale = kSlowScale;
                // One near car is enough: the speed is halved once, however many there are.
                break;
            }
        }
    }
    const float a = m_fAlignment;
    float factor;
    if (m_pVehicle->vehicleType == kVehicleClassKorvath) {
        // The tank gets no forward drive until it points within about 26 degrees of its target,
        // whereas a drone keeps at least a fifth of its speed while it turns.
        factor = a > kNearlyAligned ? 1.0f : 0.0f;
    } else if (a > kDroneFullSpeedAlignment) {
        factor = 1.0f;
    } else if (a > kDroneHalfAlignment) {
        factor = a * kDroneAlignmentGain;
    } else {
        factor = kDroneLeastFactor;
    }
    const float maxSpeed = m_pVehicle->GetDefinition() ? m_pVehicle->GetDefinition()->fMaxSpeed : 0.0f;
    // A drone with alignment 0.6, a top speed of 100 and a car nearby wants 0.6 * 0.75 * 100 * 0.5
    // = 22.5. Without a definition the wanted speed is 0 and forward stays off.
    const float wanted = factor * maxSpeed * m_fSpeedScale;
    const float speed = m_pVehicle->velocity.IsZero() ? 0.0f : m_pVehicle->velocity.Length();
    m_pVehicle->forward = speed < wanted;
}

}  // namespace gd
