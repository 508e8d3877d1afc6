/*
 * Owns the ODE world's life and turns uneven frame times into fixed steps. Advance adds a frame's
 * time to the debt, then either a burst of StepOnce calls pays it off or the non-step pass runs.
 * Initialise must succeed before any stepping, since the steps use the world and contact group
 * unchecked.
 */
#include "physics/dynamics_engine.h"
#include "physics/owner_claim_pull.h"

#include "base/timer.h"
#include "physics/collision_engine.h"
#include "physics/ode_session.h"
#include "physics/physics.h"
#include "world/vehicle.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <algorithm>

namespace gd {

namespace {

constexpr float kMinimumStepDebt = 0.0333f;
constexpr float kMaximumStepDebt = 0.1f;
constexpr float kMaximumNetworkedStepDebt = 0.25f;
constexpr float kMostCarriedNetworkedTime = 1.0f;
// The float step pays off the accumulator, while the dReal one below goes to ODE and the simulated
// clock.
constexpr float kStepSize = 0.01f;
constexpr dReal kWorldStepSize = 0.01;

constexpr int kQuickStepIterations = 10;
constexpr dReal kContactMaxCorrectingVelocity = 1.0;

SWorldMakers g_makers;

// The spawn points' proximity check sets the flags again on the frames it runs.
bool ClearBuildingFlags(CVehicle* vehicle, void* /*data*/)
{
    if (vehicle->alive) {
        vehicle->ClearBuildingFlags();
    }
    return true;
}

}  // namespace

SWorldMakers SetWorldMakers(const SWorldMakers& makers)
{
    const SWorldMakers previous = g_makers;
    g_makers = makers;
    return previous;
}

float CDynamicsEngine::MostOwedTime()
{
    return GetWorldNetwork().IsNetworked() ? kMaximumNetworkedStepDebt : kMaximumStepDebt;
}

float CDynamicsEngine::MostCarriedTime()
{
    return GetWorldNetwork().IsNetworked() ? kMostCarriedNetworkedTime : kMaximumStepDebt;
}

bool CDynamicsEngine::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgInitialise:
        return Initialise();
    case kMsgShutdown:
        return Shutdown();
    default:
        return false;
    }
}

bool CDynamicsEngine::Initialise()
{
    if (!OpenOde()) {
        return false;
    }
    m_bOdeOpen = true;
    m_world = g_makers.makeWorld();
    m_contactGroup = m_world ? g_makers.makeJointGroup(0) : nullptr;
    // A missing world also leaves the group null, so this one test covers both failures; Shutdown
    // then undoes whatever was made.
    if (!m_contactGroup) {
        Shutdown();
        return false;
    }
    dWorldSetQuickStepNumIterations(m_world, kQuickStepIterations);
    const CWorldEntity* world = GetWorld();
    // Gravity is read once here; without a world entity it is zero.
    dWorldSetGravity(m_world, 0, world ? world->levelDef.fGravity : 0.0f, 0);
    // A level's stepping starts in the same phase whatever frame ended the level before it.
    m_fStepAccumulator = 0.0f;
    m_lastAdvanceTime = -1.0;
    m_fUnsteppedTime = 0.0f;
    m_bSteppedThisFrame = false;
    dWorldSetCFM(m_world, CDynamicsEngine::kWorldCfm);
    dWorldSetERP(m_world, CDynamicsEngine::kWorldErp);
    dWorldSetAutoDisableFlag(m_world, 1);
    dWorldSetContactMaxCorrectingVel(m_world, kContactMaxCorrectingVelocity);
    return true;
}

bool CDynamicsEngine::Shutdown()
{
    if (m_contactGroup) {
        dJointGroupDestroy(m_contactGroup);
        m_contactGroup = nullptr;
    }
    if (m_world) {
        dWorldDestroy(m_world);
        m_world = nullptr;
    }
    // ODE closes last because both destroy calls above need it open. Nulling each handle and
    // clearing the flag makes a second call harmless.
    if (m_bOdeOpen) {
        CloseOde();
        m_bOdeOpen = false;
    }
    return true;
}

bool CDynamicsEngine::Advance(float dt, bool skipStep)
{
    m_fStepAccumulator += dt;
    m_fUnsteppedTime += dt;
    if (skipStep) {
        RunNonStepPass();
    } else {
        Step();
    }
    // Read after the steps, so TimeOwedToTheClock counts from the end of this advance.
    m_lastAdvanceTime = GetTimer().GetTime();
    return true;
}

float CDynamicsEngine::TimeOwedToTheClock() const
{
    const double sinceAdvance = m_lastAdvanceTime >= 0.0 ? GetTimer().GetTime() - m_lastAdvanceTime : 0.0;
    // Each part is floored at zero, so a burst's overshoot, say -0.006, does not cancel time that
    // has passed since.
    const float owed = std::fmax(m_fStepAccumulator, 0.0f) + static_cast<float>(std::fmax(sinceAdvance, 0.0));
    return std::fmin(owed, MostCarriedTime());
}

void CDynamicsEngine::Step()
{
    // A burst is never followed directly by another: the frame after it takes this branch, which
    // clears the flag and lets a later frame step.
    if (m_bSteppedThisFrame || m_fStepAccumulator < kMinimumStepDebt) {
        RunNonStepPass();
        return;
    }
    // What one burst may not step is owed to the next bursts, up to the most the frames may carry.
    const float carried = std::clamp(m_fStepAccumulator - MostOwedTime(), 0.0f, MostCarriedTime() - MostOwedTime());
    m_fStepAccumulator = std::min(m_fStepAccumulator, MostOwedTime());
    // Runs until the debt is used up, not while a full step remains: 0.034 takes four steps and
    // leaves about -0.006, which the next frames pay back.
    while (m_fStepAccumulator > 0.0f) {
        StepOnce();
        m_fStepAccumulator -= kStepSize;
    }
    m_fStepAccumulator += carried;
    GetCollisionEngine()->SleepExpiredGeoms();
    m_bSteppedThisFrame = true;
}

void CDynamicsEngine::StepOnce()
{
    CCollisionEngine* collision = GetCollisionEngine();
    // Collisions come first because their contact joints must exist when the world steps. Steering
    // and damping also precede it, as ODE clears a body's accumulated forces at the end of a step.
    collision->Collide();
    collision->CountDownAwakeGeoms();
    GetPhysics()->ForEachVehicle(CPhysics::kListRoadWarriors, &SteerTowardsOwnersClaim, nullptr);
    GetPhysics()->ForEachVehicle(CPhysics::kListRoadWarriors, &ApplyDamping, nullptr);
    dWorldStep(m_world, kWorldStepSize);
    dJointGroupEmpty(m_contactGroup);
    m_simulatedSeconds += kWorldStepSize;
}

void CDynamicsEngine::RunNonStepPass()
{
    m_bSteppedThisFrame = false;
    GetPhysics()->ForEachVehicle(CPhysics::kListRoadWarriors, &ClearBuildingFlags, nullptr);
    if (const CCollisionEngine* collision = GetPhysics()->GetCollisionEngine()) {
        collision->CheckProximityTriggers();
    }
    m_fUnsteppedTime = 0.0f;
}

void CDynamicsEngine::AddContactJoint(const dContact& contact, dBodyID body1, dBodyID body2)
{
    // ODE copies the contact, so the caller may reuse its own. The joint must be added before
    // dWorldStep to have effect, and a null body attaches that side to the static world.
    const dJointID joint = dJointCreateContact(m_world, m_contactGroup, &contact);
    dJointAttach(joint, body1, body2);
}

CDynamicsEngine* GetDynamicsEngine()
{
    static CDynamicsEngine engine;
    return &engine;
}

}  // namespace gd
