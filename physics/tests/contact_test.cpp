/*
 * Follows a contact from single settings to the whole collision pass: CContact writes into a
 * dContact, DropTwinContacts thins a list, SetContactSurface chooses bounce and friction, and
 * Collide then runs on real geoms. ContactPass makes overlapping pairs at a height of 150 and
 * reads the outcome from the contact joints left on a body, so a pair is made before Collide and
 * cleared before the next one. AwakeStructures adds a floor mesh that moves between the static and
 * the awake space, and follows it by its space, its countdown and the awake list.
 */
#include "base/profiler.h"
#include "physics/contact.h"
#include "physics/contact_surface.h"
#include "physics/contact_twins.h"
#include "physics/geom_transform.h"
#include "physics/tests/physics_test_support.h"
#include "world/static_entity.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace gd {
namespace {

// A negative second argument means not given: its field stays 0 and, for friction and motion, its
// flag stays off. The bounce velocity has no flag of its own, so both bounce cases expect the same
// mode.
TEST(Contact, EachOperationSetsItsFieldsAndFlagsOnly)
{
    struct SCase {
        const char* name;
        std::function<void(CContact&)> edit;
        int mode;
        std::function<bool(const dContact&)> fields;
    };
    // The values are sums of powers of two, so they pass from float to dReal unchanged and can be
    // compared with ==.
    const SCase cases[] = {
        {"friction alone", [](CContact& c) { c.SetFriction(0.5f, -1.0f); }, 0,
         [](const dContact& c) { return c.surface.mu == 0.5 && c.surface.mu2 == 0; }},
        {"friction with mu2", [](CContact& c) { c.SetFriction(0.5f, 0.25f); }, dContactMu2,
         [](const dContact& c) { return c.surface.mu == 0.5 && c.surface.mu2 == 0.25; }},
        {"bounce alone", [](CContact& c) { c.SetBounce(0.75f, -1.0f); }, dContactBounce,
         [](const dContact& c) { return c.surface.bounce == 0.75 && c.surface.bounce_vel == 0; }},
        {"bounce with velocity", [](CContact& c) { c.SetBounce(0.75f, 2.0f); }, dContactBounce,
         [](const dContact& c) { return c.surface.bounce == 0.75 && c.surface.bounce_vel == 2.0; }},
        {"friction direction", [](CContact& c) { c.SetFrictionDirection(Vec3(0, 0, 1)); }, dContactFDir1,
         [](const dContact& c) { return c.fdir1[0] == 0 && c.fdir1[2] == 1; }},
        {"softness", [](CContact& c) { c.SetSoftness(0.5f, 0.25f); }, dContactSoftERP | dContactSoftCFM,
         [](const dContact& c) { return c.surface.soft_erp == 0.5 && c.surface.soft_cfm == 0.25; }},
        {"motion alone", [](CContact& c) { c.SetMotion(3.0f, -1.0f); }, dContactMotion1,
         [](const dContact& c) { return c.surface.motion1 == 3.0 && c.surface.motion2 == 0; }},
        {"both motions", [](CContact& c) { c.SetMotion(3.0f, 4.0f); }, dContactMotion1 | dContactMotion2,
         [](const dContact& c) { return c.surface.motion1 == 3.0 && c.surface.motion2 == 4.0; }},
        {"slip 1", [](CContact& c) { c.SetSlip1(0.125f); }, dContactSlip1,
         [](const dContact& c) { return c.surface.slip1 == 0.125 && c.surface.slip2 == 0; }},
        {"slip 2", [](CContact& c) { c.SetSlip2(0.125f); }, dContactSlip2,
         [](const dContact& c) { return c.surface.slip2 == 0.125 && c.surface.slip1 == 0; }},
        {"added mode", [](CContact& c) { c.AddMode(dContactApprox1); }, dContactApprox1,
         [](const dContact&) { return true; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        dContact contact{};
        // A flag that no case sets is there beforehand, so an operation that assigned the mode
        // instead of adding to it would lose it and fail.
        contact.surface.mode = dContactRolling;
        CContact editor(&contact);
        c.edit(editor);
        EXPECT_EQ(contact.surface.mode, dContactRolling | c.mode);
        EXPECT_TRUE(c.fields(contact));
    }
}

TEST(Contact, PositionAndNormalAreCopiedOut)
{
    dContact contact{};
    contact.geom.pos[0] = 1.5;
    contact.geom.normal[1] = -1.0;
    CContact editor(&contact);
    EXPECT_EQ(editor.GetPosition().x, 1.5f);
    EXPECT_EQ(editor.GetNormal().y, -1.0f);
}

TEST(ContactTwins, OfContactsAtNearlyOnePointWithNearlyOneNormalOnlyTheDeepestIsKept)
{
    // Makes a contact at height 0 with a normal of unit length: y is the root of 1 - x * x, so a
    // normalX of 0.5 leans 30 degrees from the vertical and 0.1 about 6.
    const auto at = [](dReal x, dReal z, dReal normalX, dReal depth) {
        dContact contact{};
        contact.geom.pos[0] = x;
        contact.geom.pos[2] = z;
        contact.geom.normal[0] = normalX;
        contact.geom.normal[1] = std::sqrt(1 - normalX * normalX);
        contact.geom.depth = depth;
        return contact;
    };
    dContact contacts[] = {
        at(0.0, 0.0, 0.0, 0.1),    // kept, in its place, by its deeper twin
        at(1.0, 0.0, 0.0, 0.1),    // kept: a unit away
        at(0.03, 0.0, 0.0, 0.2),   // the deeper twin of the first
        at(0.0, 0.05, 0.5, 0.3),   // kept: a normal 30 degrees away
        at(0.02, 0.02, 0.1, 0.05)  // a shallower twin of the first, 6 degrees away
    };
    // The third contact is 0.03 from the first and deeper, so it takes over place 0. The fourth is
    // only 0.05 away from the first but its normal differs too much. The fifth is about 0.022 from
    // the new holder of place 0 and shallower, so it goes. Three are left, packed to the front in
    // their old order.
    ASSERT_EQ(DropTwinContacts(contacts, 5), 3);
    EXPECT_EQ(contacts[0].geom.pos[0], 0.03);
    EXPECT_EQ(contacts[0].geom.depth, 0.2);
    EXPECT_EQ(contacts[1].geom.pos[0], 1.0);
    EXPECT_EQ(contacts[2].geom.normal[0], 0.5);
    // An empty list is a valid input and gives 0.
    EXPECT_EQ(DropTwinContacts(contacts, 0), 0);
}

// The debris bounce of 0.7 differs from the level's 0.3, so the result shows which one was chosen;
// friction is the level's 0.8 in every case.
TEST(ContactSurface, DebrisBouncesAtItsOwnRateAndEverythingElseAtTheLevels)
{
    SLevelDefinition level;
    level.fFriction = 0.8f;
    level.fBounciness = 0.3f;
    SGeomUserData debris;
    debris.collisionClass = kCollisionDebris;
    SGeomUserData wheel;
    wheel.collisionClass = kCollisionWheel;
    SGeomUserData hull;
    hull.collisionClass = kCollisionWheeledHull;
    struct SCase {
        const char* name;
        // Null stands for a geom without a record, such as the terrain, and may come on either
        // side.
        const SGeomUserData* record1;
        const SGeomUserData* record2;
        float bounce;
    };
    const SCase cases[] = {
        {"debris first", &debris, nullptr, 0.7f},
        {"debris second", &hull, &debris, 0.7f},
        {"a hull on the terrain", &hull, nullptr, 0.3f},
        {"a wheel on the terrain", nullptr, &wheel, 0.3f},
        {"two records", &hull, &wheel, 0.3f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        dContact contact{};
        CContact editor(&contact);
        SetContactSurface(editor, c.record1, c.record2, level);
        // The whole mode is compared, so a flag for a second friction or for softness would fail
        // as well.
        EXPECT_EQ(contact.surface.mode, dContactApprox1 | dContactBounce);
        // Narrowed back to float because 0.7 and 0.3 have no exact binary form, and the dReal
        // would not match a double literal.
        EXPECT_FLOAT_EQ(static_cast<float>(contact.surface.bounce), c.bounce);
        EXPECT_FLOAT_EQ(static_cast<float>(contact.surface.mu), 0.8f);
        EXPECT_EQ(contact.surface.bounce_vel, 0);
    }
}

// Geoms and bodies made for one case, high above the terrain and away from the walls.
class ContactPass : public CPhysicsLevelTest {
protected:
    static constexpr float kHigh = 150.0f;

    // The geoms and bodies of the case go first, while the level they were made in still stands.
    void TearDown() override
    {
        Clear();
        CPhysicsLevelTest::TearDown();
    }

    // Empties the lists as well as destroying what they name, so it can be called after each case
    // and once more in TearDown without destroying anything twice.
    void Clear()
    {
        for (const dGeomID geom : m_geoms) {
            dGeomDestroy(geom);
        }
        for (const dBodyID body : m_bodies) {
            dBodyDestroy(body);
        }
        m_geoms.clear();
        m_bodies.clear();
    }

    // Puts the geom on the list for Clear and hands it back, so a creation call can be wrapped in
    // place. A geom must be kept only once.
    dGeomID Keep(dGeomID geom)
    {
        m_geoms.push_back(geom);
        return geom;
    }
    // Makes a body for the geom at the common height and depth, so that x alone decides whether
    // two shapes overlap. It keeps the body but not the geom, which the caller has to pass through
    // Keep.
    dBodyID Body(dGeomID geom, float x)
    {
        m_bodies.push_back(MakeBody(geom, Vec3(x, kHigh, 80.0f)));
        return m_bodies.back();
    }
    // Places a geom that has no body, as a wall would be, and keeps it.
    dGeomID Placed(dGeomID geom, float x)
    {
        dGeomSetPosition(geom, x, kHigh, 80.0f);
        return Keep(geom);
    }

    // The contact joints the pass gave the body.
    static int ContactJoints(dBodyID body)
    {
        // Hinges hang on the same body, so only joints of the contact type are counted.
        int contacts = 0;
        for (int i = 0; i < dBodyGetNumJoints(body); ++i) {
            contacts += dJointGetType(dBodyGetJoint(body, i)) == dJointTypeContact ? 1 : 0;
        }
        return contacts;
    }

    std::vector<dGeomID> m_geoms;
    std::vector<dBodyID> m_bodies;
};

// The pairs stand at x 80 and 81 and are about 2 wide, so they overlap; where no contact is
// expected, the filter has refused the pair and not the distance.
TEST_F(ContactPass, PairsAreFilteredByBodiesGeomClassesAndCollisionClasses)
{
    SGeomUserData structure;
    structure.collisionClass = kCollisionStructure;
    SGeomUserData hull;
    hull.collisionClass = kCollisionWheeledHull;
    SGeomUserData drone;
    drone.collisionClass = kCollisionKorvath;
    const CCollisionMesh mesh = MakeBoxMesh(Vec3(1, 1, 1));
    SPhysicsState meshes;
    SGeomUserData unused;
    // One mesh data object for the case's meshes, from the collision engine's store.
    ASSERT_TRUE(GetCollisionEngine()->CreateEntityMeshGeom(meshes, unused, SEntityPose(), &mesh, false));
    const dTriMeshDataID meshData = dGeomTriMeshGetTriMeshDataID(meshes.meshGeom);

    // Each case makes its pair and names the body whose contact joints tell whether it collided.
    struct SCase {
        const char* name;
        std::function<dBodyID()> make;
        bool collides;
    };
    // Builds the same arrangement as a vehicle's hull: a geom in no space, a carrier around it in
    // the awake space, the record on both, and the body on the carrier. Only the carrier goes on
    // the list for Clear.
    auto carried = [this](dGeomID geom, SGeomUserData* record, float x) {
        const dGeomID carrier = Keep(CreateGeomTransform(AwakeSpace()));
        SetTransformedGeom(carrier, geom);
        dGeomSetData(carrier, record);
        dGeomSetData(geom, record);
        return Body(carrier, x);
    };
    const SCase cases[] = {
        {"a body's box on a wall box",
         [this] {
             Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 80.0f);
             return Body(Keep(dCreateBox(AwakeSpace(), 2, 2, 2)), 81.0f);
         },
         true},
        {"a sleeping body",
         [this] {
             Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 80.0f);
             const dBodyID body = Body(Keep(dCreateBox(AwakeSpace(), 2, 2, 2)), 81.0f);
             // The other box has no body, so with this one disabled nothing in the pair is awake.
             dBodyDisable(body);
             return body;
         },
         false},
        {"a sphere on a wall box",
         [this] {
             Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 80.0f);
             return Body(Keep(dCreateSphere(AwakeSpace(), 1)), 81.0f);
         },
         false},
        {"two spheres",
         [this] {
             Body(Keep(dCreateSphere(AwakeSpace(), 1)), 80.0f);
             return Body(Keep(dCreateSphere(AwakeSpace(), 1)), 81.0f);
         },
         false},
        {"a sphere on a capsule",
         [this] {
             Placed(dCreateCapsule(AwakeSpace(), 1, 2), 80.0f);
             return Body(Keep(dCreateSphere(AwakeSpace(), 1)), 81.0f);
         },
         true},
        {"a wheel on the chassis it hangs on",
         [this] {
             const dBodyID chassis = Body(Keep(dCreateBox(AwakeSpace(), 2, 2, 2)), 80.0f);
             const dBodyID wheel = Body(Keep(dCreateSphere(AwakeSpace(), 1)), 81.0f);
             const dJointID hinge = dJointCreateHinge2(OdeWorld(), nullptr);
             dJointAttach(hinge, chassis, wheel);
             return wheel;
         },
         false},
        {"a wheeled hull's mesh",
         [&] {
             Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 80.0f);
             // The hull's mesh is refused while its capsule, in the next case, collides. The same
             // mesh under the drone's class does collide, so the collision class decides and not
             // the shape.
             return carried(dCreateTriMesh(nullptr, meshData, nullptr, nullptr, nullptr), &hull, 81.0f);
         },
         false},
        {"a wheeled hull's capsule",
         [&] {
             Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 80.0f);
             return carried(dCreateCapsule(nullptr, 1, 2), &hull, 81.0f);
         },
         true},
        {"a drone's mesh",
         [&] {
             Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 80.0f);
             return carried(dCreateTriMesh(nullptr, meshData, nullptr, nullptr, nullptr), &drone, 81.0f);
         },
         true},
        {"a body in its own space on a structure",
         [&] {
             const dGeomID block = Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 80.0f);
             dGeomSetData(block, &structure);
             // A space inside the awake space, as a vehicle has: the pass has to go into it to
             // find the box.
             const dSpaceID own = dSimpleSpaceCreate(AwakeSpace());
             Keep(reinterpret_cast<dGeomID>(own));
             // The box is not kept, because an ODE space destroys its geoms with itself by
             // default; on the list it would be destroyed twice.
             return Body(dCreateBox(own, 2, 2, 2), 81.0f);
         },
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const dBodyID observed = c.make();
        GetCollisionEngine()->Collide();
        EXPECT_EQ(ContactJoints(observed) > 0, c.collides) << ContactJoints(observed);
        // Leftover geoms would overlap those of the next case, which stand at the same places.
        Clear();
    }
    EXPECT_EQ(structure.awakeCountdown, kAwakeSteps) << "a structure in contact stays awake";

    // Two geoms without bodies are never collided, structures or no
    structure.awakeCountdown = 0;
    dGeomSetData(Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 80.0f), &structure);
    dGeomSetData(Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 81.0f), &structure);
    GetCollisionEngine()->Collide();
    EXPECT_EQ(structure.awakeCountdown, 0);
    GetCollisionEngine()->RemoveEntityGeoms(meshes);
}

// Both boxes overlap by one unit and the first is awake. With putToSleep off, the contact enables
// the sleeper and joins the two; with it on, the sleeper stays disabled and gets no joint at all.
TEST_F(ContactPass, AMovingBodyWakesOneAtRestButPassesThroughOneTheLevelOfDetailHoldsAsleep)
{
    CStaticEntity owner;
    SGeomUserData record;
    record.collisionClass = kCollisionDebris;
    // The pass can reach the putToSleep flag only through the record's owner, so the record needs
    // one here.
    record.owner = &owner;
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held asleep" : "at rest");
        owner.physicsState.putToSleep = held;
        Body(Keep(dCreateBox(AwakeSpace(), 2, 2, 2)), 81.0f);
        const dGeomID sleeperGeom = Keep(dCreateBox(AwakeSpace(), 2, 2, 2));
        dGeomSetData(sleeperGeom, &record);
        const dBodyID sleeper = Body(sleeperGeom, 80.0f);
        dBodyDisable(sleeper);
        GetCollisionEngine()->Collide();
        EXPECT_EQ(dBodyIsEnabled(sleeper) != 0, !held);
        EXPECT_EQ(ContactJoints(sleeper) > 0, !held);
        Clear();
    }
}

// A box-box collider that gives three contacts, the middle one with a NaN in one component.
int g_poisonedComponent = 0;

// Has the signature ODE asks of a collider. A plain function can capture nothing, so the component
// to spoil comes from the global above.
int PoisonedContacts(dGeomID o1, dGeomID o2, int, dContactGeom* contacts, int skip)
{
    for (int i = 0; i < 3; ++i) {
        // The step from one contact to the next is skip bytes and not the size of dContactGeom,
        // since the caller's array may hold larger structs with a dContactGeom in each.
        dContactGeom& c = *reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(contacts) + i * skip);
        c = dContactGeom{};
        // The contacts lie a unit apart, at 80, 81 and 82, too far from one another to be dropped
        // as twins; a missing one can only be due to the NaN.
        c.pos[0] = 80.0 + i;
        c.pos[1] = 150.0;
        c.pos[2] = 80.0;
        c.normal[1] = 1.0;
        c.depth = 0.01;
        c.g1 = o1;
        c.g2 = o2;
        if (i == 1) {
            // Indices 0 to 2 are the position, 3 to 5 the normal and 6 the depth, which is why the
            // test counts up to 7.
            dReal* components[] = {&c.pos[0], &c.pos[1], &c.pos[2], &c.normal[0], &c.normal[1], &c.normal[2], &c.depth};
            *components[g_poisonedComponent] = std::numeric_limits<dReal>::quiet_NaN();
        }
    }
    return 3;
}

TEST_F(ContactPass, ANaNInAnyComponentDropsThatContactOnly)
{
    dSetColliderOverride(dBoxClass, dBoxClass, &PoisonedContacts);
    // The global is itself the loop counter, so the collider reads the component of the current
    // round.
    for (g_poisonedComponent = 0; g_poisonedComponent < 7; ++g_poisonedComponent) {
        SCOPED_TRACE(g_poisonedComponent);
        Placed(dCreateBox(AwakeSpace(), 2, 2, 2), 80.0f);
        const dBodyID body = Body(Keep(dCreateBox(AwakeSpace(), 2, 2, 2)), 81.0f);
        GetCollisionEngine()->Collide();
        // Three contacts were given and one was spoilt. A result of 0 would mean that the whole
        // pair had been thrown away.
        EXPECT_EQ(ContactJoints(body), 2);
        Clear();
    }
}

// Adds one structure, a floor mesh whose surface lies one unit below the height where bodies are
// made, and watches it go from the static space to the awake space and back.
class AwakeStructures : public ContactPass {
protected:
    void SetUp() override
    {
        ContactPass::SetUp();
        m_structure.collisionClass = kCollisionStructure;
        SEntityPose pose;
        pose.position = Vec3(80.0f, kHigh - 1.0f, 80.0f);
        ASSERT_TRUE(GetCollisionEngine()->CreateEntityMeshGeom(m_state, m_structure, pose, &m_mesh, false));
        // The cases depend on this start: a structure that was awake already could not show that a
        // probe woke it.
        ASSERT_EQ(dGeomGetSpace(m_state.meshGeom), StaticSpace());
    }

    void TearDown() override
    {
        // Removed before the base class takes the level down; it does no harm when the case has
        // removed the structure itself.
        GetCollisionEngine()->RemoveEntityGeoms(m_state);
        ContactPass::TearDown();
    }

    // Being awake means nothing more than lying in the awake space, so the space is asked and no
    // flag.
    bool IsAwake() const { return dGeomGetSpace(m_state.meshGeom) == AwakeSpace(); }

    // Frames of 1/30 s, stepping and not stepping by turns, until the steps have run; whether the
    // structure was awake at the end of every burst before that many steps.
    int RunSteps(int steps, bool& awakeThroughout)
    {
        awakeThroughout = true;
        // The profiler's count may not start at 0 here, so the steps are the difference from this
        // reading.
        const int first = GetProfiler().GetCallCount("Physics Collide");
        int ran = 0;
        while (ran < steps) {
            m_physics->Update(1.0f / 30.0f);
            ran = GetProfiler().GetCallCount("Physics Collide") - first;
            // The burst that reaches the wanted number is left out, because the structure may
            // rightly fall asleep in it; the caller checks the state after that step.
            if (ran < steps) {
                awakeThroughout = awakeThroughout && IsAwake();
            }
        }
        return ran;
    }

    const CCollisionMesh m_mesh = MakeFloorMesh(5.0f);
    SPhysicsState m_state;
    SGeomUserData m_structure;
};

TEST_F(AwakeStructures, AProbeWakesTheStructuresWithinItsReachOnly)
{
    GetCollisionEngine()->UpdateAwakeGeoms(Vec3(80.0f, kHigh, 140.0f));
    EXPECT_FALSE(IsAwake()) << "60 units away";
    // The structure stands at z 80, so this probe is 40 units away and the one before it 60: the
    // reach ends somewhere between.
    GetCollisionEngine()->UpdateAwakeGeoms(Vec3(80.0f, kHigh, 120.0f));
    EXPECT_TRUE(IsAwake());
    EXPECT_EQ(m_structure.awakeCountdown, kAwakeSteps);
    // Lowered by hand so that the second probe's refill can be told from the value the first one
    // left.
    m_structure.awakeCountdown = 5;
    GetCollisionEngine()->UpdateAwakeGeoms(Vec3(80.0f, kHigh, 100.0f));
    EXPECT_EQ(m_structure.awakeCountdown, kAwakeSteps) << "probed again while awake";
    // Probed twice while awake, the structure must still be on the list only once.
    EXPECT_EQ(GetCollisionEngine()->GetAwakeGeoms(), std::vector<dGeomID>{m_state.meshGeom});
}

TEST_F(AwakeStructures, AProbedStructureReturnsAfter200UntouchedSteps)
{
    GetCollisionEngine()->UpdateAwakeGeoms(Vec3(80.0f, kHigh, 80.0f));
    bool awake = false;
    // Exactly as many steps as the countdown holds: awake in the bursts before the last, asleep
    // once it has run out.
    RunSteps(kAwakeSteps, awake);
    EXPECT_TRUE(awake);
    EXPECT_FALSE(IsAwake());
    EXPECT_TRUE(GetCollisionEngine()->GetAwakeGeoms().empty());
}

TEST_F(AwakeStructures, ATouchedStructureStaysAwake)
{
    GetCollisionEngine()->UpdateAwakeGeoms(Vec3(80.0f, kHigh, 80.0f));
    const dBodyID crate = Body(Keep(dCreateBox(AwakeSpace(), 1, 1, 1)), 80.0f);
    // A crate that came to rest would be disabled, and a sleeping body makes no contacts with a
    // structure, so the countdown would run out under it.
    dBodySetAutoDisableFlag(crate, 0);
    bool awake = false;
    // Three countdowns long, so the structure can only stay awake if contact keeps refilling it.
    RunSteps(3 * kAwakeSteps, awake);
    EXPECT_TRUE(awake);
    EXPECT_TRUE(IsAwake());
    // The surface is at 150 - 1 = 149 and the crate's half height is 0.5, so its centre settles at
    // 149.5.
    EXPECT_NEAR(dBodyGetPosition(crate)[1], kHigh - 0.5, 0.05) << "resting on the structure";
}

TEST_F(AwakeStructures, RemovalTakesTheStructureOffTheAwakeListAndASecondRemovalDoesNothing)
{
    GetCollisionEngine()->UpdateAwakeGeoms(Vec3(80.0f, kHigh, 80.0f));
    ASSERT_EQ(GetCollisionEngine()->GetAwakeGeoms().size(), 1u);
    GetCollisionEngine()->RemoveEntityGeoms(m_state);
    EXPECT_TRUE(GetCollisionEngine()->GetAwakeGeoms().empty());
    EXPECT_EQ(m_state.meshGeom, nullptr);
    EXPECT_EQ(m_state.space, nullptr);
    // The state's handles are null by now, so there is nothing left to find.
    GetCollisionEngine()->RemoveEntityGeoms(m_state);
    // Both walk the awake list during normal stepping. They are run once here to show that no
    // entry for the destroyed geom is left for them to touch.
    GetCollisionEngine()->CountDownAwakeGeoms();
    GetCollisionEngine()->SleepExpiredGeoms();
}

}  // namespace
}  // namespace gd
