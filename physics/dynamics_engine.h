#pragma once

#include "base/entity.h"
#include "physics/entity_pose.h"
#include "physics/physics_state.h"

#include <ode/ode.h>

// The level's ODE world and contact joint group, and the fixed-step loop that advances them. Each
// frame adds its time to an accumulator; a frame whose accumulator holds at least 0.0333 s, and whose
// previous frame did not step, runs a burst of 0.01 s steps until the accumulator is used up (at most
// 0.1 s of it, so a stalled frame loses time instead of catching up; a networked game steps more and
// carries what is left, see MostCarriedTime); every other frame runs the light
// non-step pass, where the game puts its costly non-physics work. The arithmetic is 32-bit float on
// purpose: an accumulator at the 0.1 s cap runs 11 steps, because ten subtractions of 0.01 leave a
// remainder just above 0.
namespace gd {

class CVehicle;
struct CCollisionMesh;
struct SVehicleDefinition;

// How the dynamics engine has ODE make its world and contact group. ODE cannot be made to refuse
// them on demand, so tests put in makers that do.
struct SWorldMakers {
    dWorldID (*makeWorld)() = &dWorldCreate;
    dJointGroupID (*makeJointGroup)(int maxSize) = &dJointGroupCreate;
};

// Installs the makers and returns the ones they replace.
SWorldMakers SetWorldMakers(const SWorldMakers& makers);

class CDynamicsEngine : public CEntity {
public:
    // The world's error reduction, which a contact made softer keeps.
    static constexpr dReal kWorldErp = 0.8;
    // The world's constraint force mixing, the least give of any constraint row.
    static constexpr dReal kWorldCfm = 0.0001;

    // The most time the frames since the last step may owe the physics, in seconds: a tenth of a second,
    // beyond which a stalled frame's time is lost rather than stepped in one burst; in a networked game a
    // quarter, so that every machine's world moves by the time that passed down to 8 frames a second and
    // a car its owner's machine drives and the host's body of it keep one clock.
    static float MostOwedTime();
    // The most time the frames may owe the physics in all, in seconds: in a networked game a second, of
    // which each burst steps what MostOwedTime allows and owes the rest to the next, so that a frame
    // stalled for up to a second loses none of its time on any machine and a car its owner's machine
    // drives and the host's body of it keep one clock; alone, what one burst steps.
    static float MostCarriedTime();

    // 0 runs Initialise, 3 Shutdown; each answers its result. Any other id: false.
    bool HandleMessage(const SMessage& message) override;

    // Opens ODE and makes the world and the contact group, configured from the world's level
    // definition (gravity straight down the y axis by its fGravity). False, with ODE closed again and
    // nothing made, when ODE refuses any of it.
    bool Initialise();
    // Destroys the contact group and the world with every body and joint, and closes ODE; only what
    // Initialise made, so a shut-down without a level does nothing.
    bool Shutdown();
    bool HasWorld() const { return m_world != nullptr; }

    // Adds dt to both accumulators, then runs the non-step pass when skipStep is set, else Step.
    bool Advance(float dt, bool skipStep);
    // A burst of fixed steps, or the non-step pass when the previous frame stepped or too little time
    // is owed.
    void Step();
    // One fixed step: collisions into contact joints, the awake countdown, the cars driven for their
    // owners steered towards their claims, the world step of 0.01 s, and the contact joints emptied.
    void StepOnce();
    void RunNonStepPass();

    // A contact joint between the two bodies (either may be null), for this step only.
    void AddContactJoint(const dContact& contact, dBodyID body1, dBodyID body2);

    // The chassis of a wheeled vehicle at the pose: a body of the definition's mass spread over the
    // mesh's box, its centre of mass at the definition's mass offset, at rest and allowed to sleep.
    // geomOffset takes the mass offset. False, making nothing, without a world or for a mass or box
    // size that is not a finite number above 0.
    bool CreateChassisBody(SPhysicsState& vehicle, const SEntityPose& pose, const SVehicleDefinition& definition,
                           const CCollisionMesh& mesh);
    // A wheel body of the mass and radius, hung on a hinge-2 joint from the vehicle's body (or the
    // static world) at the vehicle pose's turn of the anchor, lowered by the suspension height; steering
    // axis the vehicle's up, spin axis its left. False, making nothing, without a world or for a mass
    // or radius that is not a finite number above 0.
    bool CreateWheelBody(SPhysicsState& wheel, dBodyID vehicleBody, const SEntityPose& vehiclePose, const Vec3& anchor,
                         float suspensionHeight, float mass, float radius);

    // Wakes a sleeping vehicle at its throttle's speed without spin, each wheel under its anchor;
    // false without a body.
    bool EnableEntity(CVehicle& vehicle) const;
    // Puts the body and its wheels to sleep and the wheel spheres out; the hull stays. False without a body.
    bool DisableEntity(CVehicle& vehicle) const;
    // Once a step for each simulated road warrior on the authority: a drag on the body and its wheels.
    static bool ApplyDamping(CVehicle* vehicle, void* data);

    bool SteppedThisFrame() const { return m_bSteppedThisFrame; }
    float GetUnsteppedTime() const { return m_fUnsteppedTime; }
    float GetStepAccumulator() const { return m_fStepAccumulator; }
    // The time the physics still owes the clock, in seconds: what the frames so far owe it, and what has
    // passed since its last advance, which the frame under way will add. A state moved on to the clock's
    // now and put into the world before that frame's steps lies this much ahead once they have run.
    float TimeOwedToTheClock() const;
    // The time the steps have simulated since the program started, in seconds: the clock the bodies
    // move by.
    double SimulatedSeconds() const { return m_simulatedSeconds; }
    dWorldID GetOdeWorld() const { return m_world; }

private:
    dWorldID m_world = nullptr;
    dJointGroupID m_contactGroup = nullptr;
    float m_fStepAccumulator = 0.0f;  // time owed to the stepper; slightly negative after a burst
    float m_fUnsteppedTime = 0.0f;    // time since the last frame without a step
    double m_lastAdvanceTime = -1.0;  // the clock's reading at the last advance; -1 before the first
    double m_simulatedSeconds = 0.0;  // never reset: claims taken on it outlive a level's restart only as stale
    bool m_bSteppedThisFrame = false;
    bool m_bOdeOpen = false;
};

// The one dynamics engine, made on first use.
CDynamicsEngine* GetDynamicsEngine();

}  // namespace gd
