/*
 * Sends the physics object its lifecycle messages and checks what each answers and leaves behind.
 * A level opens with the initialise message, gains its terrain, is stepped by Update and closes
 * with the shutdown message, after which ODE's memory must be back at its starting size. Refused
 * worlds, stray messages and ODE's own failed checks are covered too. Fatal errors arrive as
 * exceptions while a CFatalErrorCatcher lives, so it is declared before any step that might raise
 * one.
 */
#include "base/profiler.h"
#include "physics/tests/physics_test_support.h"

#include <vector>

namespace gd {
namespace {

using PhysicsMessages = CPhysicsWorldTest;

// Returns null as ODE would on failure; SetWorldMakers installs it in place of the usual maker.
dWorldID RefuseWorld()
{
    return nullptr;
}

dJointGroupID RefuseJointGroup(int)
{
    return nullptr;
}

// A sphere dropped onto the level's terrain finds contacts there.
int TerrainContactsUnderASphere()
{
    // The sphere spans y = -0.5 to 1.5, so it dips below 0. It is in no space, because dCollide
    // tests the pair directly; the 8 caps the contacts at the size of the array.
    const dGeomID sphere = dCreateSphere(nullptr, 1.0);
    dGeomSetPosition(sphere, 25.0, 0.5, 25.0);
    dContactGeom contacts[8];
    const int found = dCollide(GetCollisionEngine()->GetTerrain(), sphere, 8, contacts, sizeof(dContactGeom));
    dGeomDestroy(sphere);
    return found;
}

// A second round catches state that survives the first shutdown, such as a terrain class number
// from the earlier opening of ODE.
TEST_F(PhysicsMessages, TwoLevelsInOneRunEachOpenODEAndCloseItLeavingNothingBehind)
{
    const CFatalErrorCatcher fatal;
    const COdeMemory memory;
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        // Measured before ODE opens, so the comparison after shutdown also covers what opening it
        // allocates.
        const long long before = COdeMemory::LiveBytes();
        ASSERT_TRUE(Send(*m_physics, kMsgInitialise));
        EXPECT_TRUE(GetDynamicsEngine()->HasWorld());
        ASSERT_NE(GetCollisionEngine()->GetAwakeSpace(), nullptr);
        EXPECT_NE(GetCollisionEngine()->GetStaticSpace(), nullptr);
        // The terrain class is registered anew with every opening.
        ASSERT_TRUE(m_physics->CreateTerrain());
        EXPECT_GT(TerrainContactsUnderASphere(), 0);
        GetDynamicsEngine()->RunNonStepPass();
        m_physics->Update(0.05f);
        EXPECT_TRUE(m_physics->SteppedThisFrame());

        EXPECT_TRUE(Send(*m_physics, kMsgShutdown));
        EXPECT_FALSE(GetDynamicsEngine()->HasWorld());
        EXPECT_EQ(GetCollisionEngine()->GetAwakeSpace(), nullptr);
        EXPECT_EQ(GetCollisionEngine()->GetStaticSpace(), nullptr);
        EXPECT_EQ(COdeMemory::LiveBytes(), before);
    }
}

TEST_F(PhysicsMessages, ShutDownWithoutALevelClosesNothing)
{
    // Closing ODE when it was never opened would raise a fatal error, which the catcher turns into
    // a throw that the next check notices.
    const CFatalErrorCatcher fatal;
    EXPECT_NO_THROW(EXPECT_TRUE(Send(*m_physics, kMsgShutdown)));
    EXPECT_FALSE(GetDynamicsEngine()->HasWorld());
    EXPECT_EQ(GetCollisionEngine()->GetAwakeSpace(), nullptr);
}

TEST_F(PhysicsMessages, MessageSevenIsAnsweredWithoutTouchingEitherEngine)
{
    EXPECT_TRUE(Send(*m_physics, kMsgDebugStatus));
    EXPECT_FALSE(GetDynamicsEngine()->HasWorld());
    EXPECT_EQ(GetCollisionEngine()->GetAwakeSpace(), nullptr);
}

// The physics object and both engines answer false to ids they don't handle. The debug status
// message is refused by the dynamics engine as well, although the physics object answers it.
TEST_F(PhysicsMessages, OtherIdsAreNotAnswered)
{
    for (const std::int32_t id : {1, 2, 4, 5, 8, 11, 21, 22, 99}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Send(*m_physics, id));
        EXPECT_FALSE(Send(*GetDynamicsEngine(), id));
        EXPECT_FALSE(Send(*GetCollisionEngine(), id));
    }
    EXPECT_FALSE(Send(*GetDynamicsEngine(), kMsgDebugStatus));
    EXPECT_FALSE(GetDynamicsEngine()->HasWorld());
}

TEST_F(PhysicsMessages, AWorldOrContactGroupODERefusesFailsTheLevelAndLeavesNothingMade)
{
    const CFatalErrorCatcher fatal;
    const COdeMemory memory;
    struct SRefusal {
        const char* name;
        SWorldMakers makers;
    };
    // Each set replaces one maker and leaves the other at its default, so the two refusals are
    // tested apart.
    SWorldMakers noGroup;
    noGroup.makeJointGroup = &RefuseJointGroup;
    SWorldMakers noWorld;
    noWorld.makeWorld = &RefuseWorld;
    for (const SRefusal& refusal : {SRefusal{"world", noWorld}, SRefusal{"contact group", noGroup}}) {
        SCOPED_TRACE(refusal.name);
        const long long before = COdeMemory::LiveBytes();
        const SWorldMakers previous = SetWorldMakers(refusal.makers);
        EXPECT_FALSE(Send(*m_physics, kMsgInitialise));
        // The makers are shared beyond this test, so the previous ones go back straight after the
        // message, before any check.
        SetWorldMakers(previous);

        EXPECT_FALSE(GetDynamicsEngine()->HasWorld());
        EXPECT_EQ(GetCollisionEngine()->GetAwakeSpace(), nullptr);
        EXPECT_EQ(COdeMemory::LiveBytes(), before);
        EXPECT_THROW(dCloseODE(), std::runtime_error) << "ODE is closed again";

        // Whatever comes later finds no level and does nothing.
        const int misc = GetProfiler().GetCallCount("Physics Misc");
        m_physics->Update(0.05f);
        EXPECT_EQ(GetProfiler().GetCallCount("Physics Misc"), misc);
        EXPECT_FALSE(m_physics->CreateTerrain());
        // The mesh and the mass of 100 are usable, so the absent level is what makes CreateVehicle
        // fail. The body must stay null.
        SPhysicsState vehicle;
        SGeomUserData record;
        const CCollisionMesh mesh = MakeBoxMesh(Vec3(1, 1, 2));
        SVehicleDefinition definition;
        definition.fMass = 100.0f;
        EXPECT_FALSE(m_physics->CreateVehicle(vehicle, record, SEntityPose(), definition, &mesh, 0));
        EXPECT_EQ(vehicle.body, nullptr);
        EXPECT_NO_THROW(EXPECT_TRUE(Send(*m_physics, kMsgShutdown)));
    }
}

// A body without mass trips a check inside ODE. The exception is caught by hand because its text
// matters: rfind from position 0 returns 0 only if the message starts with the prefix.
TEST_F(PhysicsMessages, ODEsFailedChecksEndTheProgramThroughTheFatalErrorSink)
{
    const CFatalErrorCatcher fatal;
    ASSERT_TRUE(Send(*m_physics, kMsgInitialise));
    const dBodyID body = dBodyCreate(GetDynamicsEngine()->GetOdeWorld());
    dMass massless;
    dMassSetZero(&massless);
    try {
        dBodySetMass(body, &massless);
        ADD_FAILURE() << "ODE accepted a body without mass";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Physics error ", 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find("exit code 1"), std::string::npos) << error.what();
    }
    // Destroying the world also destroys the body made above, so it needs no cleanup of its own.
    Send(*m_physics, kMsgShutdown);
}

}  // namespace
}  // namespace gd
