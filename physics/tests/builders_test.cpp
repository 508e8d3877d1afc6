/*
 * Drives CreateVehicle, CreateWheel and CreateEntityMeshGeom on a test level and reads the
 * resulting bodies, geoms, joints and spaces back through ODE's getters. The Builders fixture
 * holds one vehicle definition and three box meshes; Build makes a chassis in an SVehicle, and
 * BuildWheels, which needs that chassis, hangs four wheels on it. Refused input is checked by the
 * return value, the warning text and handles left null, in some tests also by ODE's live bytes. A
 * vehicle that was built is taken down with DestroyVehicle before its SVehicle goes out of scope,
 * because its geoms point at the records inside it.
 */
#include "physics/geom_transform.h"
#include "physics/tests/physics_test_support.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace gd {
namespace {

// Compares the first three components. The tolerance leaves room for float rounding: near 80
// neighbouring floats lie about 7.6e-6 apart, so a sum such as 80 + 0.1 can miss 80.1f by a few
// millionths.
void ExpectAt(const dReal* actual, const Vec3& expected)
{
    EXPECT_NEAR(actual[0], expected.x, 1e-5);
    EXPECT_NEAR(actual[1], expected.y, 1e-5);
    EXPECT_NEAR(actual[2], expected.z, 1e-5);
}

// A vehicle built from records: its state, record, pose and wheels.
struct SVehicle {
    // The builders fill the states with ODE handles, and the geoms keep the addresses of the
    // records, so an SVehicle must stay where it is from Build to DestroyVehicle.
    SPhysicsState state;
    SGeomUserData record;
    SEntityPose pose;
    std::array<SPhysicsState, 4> wheels;
    std::array<SGeomUserData, 4> wheelRecords;

    // The pointers lead into this object's own array and are good only while it lives.
    // DestroyVehicle takes them even for wheels that were never made, whose handles are null.
    std::vector<SPhysicsState*> Wheels() { return {&wheels[0], &wheels[1], &wheels[2], &wheels[3]}; }
};

// Holds the definition and meshes the cases share. The definition can be changed by a case, which
// then has to put it back for the next one; the meshes are const, so a case that needs a bad mesh
// spoils a copy.
class Builders : public CPhysicsLevelTest {
public:
    Builders()
    {
        m_definition.fMass = 100.0f;
        // Leads from the entity origin to the centre of mass, where the body is placed. It is
        // nonzero in y and z so that a lost sign or a missed rotation shows in the positions.
        m_definition.vMassOffset = Vec3(0.0f, -0.2f, 0.1f);
        m_definition.fSuspensionHeight = 0.3f;
        m_definition.fWheelMass = 5.0f;
    }

    // Sets the collision class before the call, since the record is handed to the builder with it.
    // A null mesh here means m_mesh, so a vehicle without a mesh can only be tried by calling
    // CreateVehicle directly.
    bool Build(SVehicle& vehicle, int vehicleClass = 0, const CCollisionMesh* mesh = nullptr)
    {
        vehicle.record.collisionClass = kCollisionWheeledHull;
        return m_physics->CreateVehicle(vehicle.state, vehicle.record, vehicle.pose, m_definition,
                                        mesh ? mesh : &m_mesh, vehicleClass);
    }

    // Needs a chassis built in the same SVehicle. The anchors are in the vehicle's own axes,
    // counted from the entity origin, and wheel 1 is the one at (1, 0, 1.5).
    bool BuildWheels(SVehicle& vehicle, float radius = 0.6f)
    {
        const Vec3 anchors[4] = {Vec3(-1, 0, 1.5f), Vec3(1, 0, 1.5f), Vec3(-1, 0, -1.5f), Vec3(1, 0, -1.5f)};
        bool built = true;
        for (int i = 0; i < 4; ++i) {
            vehicle.wheelRecords[i].collisionClass = kCollisionWheel;
            // The call stands left of the && so that a wheel is still attempted after an earlier
            // one has failed; with built first, the short circuit would skip the rest.
            built = m_physics->CreateWheel(vehicle.wheels[i], vehicle.wheelRecords[i], vehicle.state, vehicle.pose,
                                           m_definition, anchors[i], radius, m_definition.fWheelMass) &&
                    built;
        }
        return built;
    }

    SVehicleDefinition m_definition;
    // The argument is half the size: (1, 0.5, 2) gives a box of 2 x 1 x 4 with 8 vertices and 12
    // triangles, numbers the warning texts below rely on.
    const CCollisionMesh m_mesh = MakeBoxMesh(Vec3(1.0f, 0.5f, 2.0f));
    // Height 0, so no capsule radius can be taken from it.
    const CCollisionMesh m_flatMesh = MakeBoxMesh(Vec3(1.0f, 0.0f, 2.0f));
    // 4 high and 2 long, so the length less the height is negative.
    const CCollisionMesh m_tallMesh = MakeBoxMesh(Vec3(1.0f, 2.0f, 1.0f));
};

TEST_F(Builders, LightMediumAndHeavyHullsGetThreeCapsulesFromOneMesh)
{
    // The mesh's box is 2 x 1 x 4: capsules from its half height and its length less its height.
    struct SCase {
        int vehicleClass;
        dReal radius;
        dReal length;
    };
    // The half height is 0.5 and the length less the height is 4 - 1 = 3. Class 0 comes out at
    // 1.05 and 0.95 times these, class 1 at 0.85 of both, classes 2 and 3 at 0.85 and 1. The sizes
    // given for class 7 are never compared.
    const SCase cases[] = {{0, 0.525, 2.85}, {1, 0.425, 2.55}, {2, 0.425, 3.0}, {3, 0.425, 3.0}, {7, 0.425, 2.55}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.vehicleClass);
        SVehicle vehicle;
        vehicle.pose.position = Vec3(80, 50, 80);
        // A refused vehicle has no capsule to measure, so the case ends here.
        if (c.vehicleClass > 3) {
            EXPECT_FALSE(Build(vehicle, c.vehicleClass)) << "not a wheeled class";
            continue;
        }
        ASSERT_TRUE(Build(vehicle, c.vehicleClass));
        dReal radius = 0;
        dReal length = 0;
        dGeomCapsuleGetParams(vehicle.state.primitiveGeom, &radius, &length);
        EXPECT_NEAR(radius, c.radius, 1e-6);
        EXPECT_NEAR(length, c.length, 1e-6);
        m_physics->DestroyVehicle(vehicle.state, {});
    }
}

TEST_F(Builders, AChassisCarriesItsHullAtTheCentreOfMass)
{
    SVehicle vehicle;
    vehicle.pose.position = Vec3(80, 50, 80);
    // Turned a quarter about y: (x, y, z) becomes (z, y, -x).
    const float half = std::sqrt(0.5f);
    // The entity's quaternion has w last: y and w are both sin 45 = cos 45 = 0.7071, which makes a
    // turn of 90 degrees.
    vehicle.pose.orientation = ox::Quaternion{0.0f, half, 0.0f, half};
    ASSERT_TRUE(Build(vehicle));
    const SPhysicsState& state = vehicle.state;
    // The mass offset (0, -0.2, 0.1) is turned to (0.1, -0.2, 0) before it is added to (80, 50,
    // 80). Added unturned, it would give (80, 49.8, 80.1).
    ExpectAt(dBodyGetPosition(state.body), Vec3(80.1f, 49.8f, 80.0f));
    const dReal* q = dBodyGetQuaternion(state.body);
    // ODE keeps w at index 0, so y is found at index 2; a quaternion copied across without
    // reordering would fail here.
    EXPECT_NEAR(q[0], half, 1e-6) << "w first";
    EXPECT_NEAR(q[2], half, 1e-6);
    dMass mass;
    dBodyGetMass(state.body, &mass);
    EXPECT_NEAR(mass.mass, 100.0, 1e-6);
    EXPECT_TRUE(dBodyGetAutoDisableFlag(state.body));

    // The offset is negated once the mesh is built: from the body to the entity origin.
    EXPECT_EQ(state.geomOffset.y, 0.2f);
    // Exact comparison is right here, since negating a float loses nothing.
    EXPECT_EQ(state.geomOffset.z, -0.1f);
    // A carried geom's position is relative to its carrier, so the turn of the vehicle does not
    // show: the negated offset appears as it stands and brings the hull back to the entity origin.
    ExpectAt(dGeomGetPosition(state.meshGeom), Vec3(0.0f, 0.2f, -0.1f));
    ExpectAt(dGeomGetPosition(state.primitiveGeom), Vec3(0.0f, 0.2f, -0.1f));
    EXPECT_EQ(GetTransformedGeom(state.meshTransform), state.meshGeom);
    EXPECT_EQ(GetTransformedGeom(state.primitiveTransform), state.primitiveGeom);
    EXPECT_EQ(dGeomGetBody(state.meshTransform), state.body);
    EXPECT_EQ(dGeomGetBody(state.primitiveTransform), state.body);
    // The carriers and the geoms they carry must lead to the same record, whichever of them a
    // contact or a query names.
    for (const dGeomID geom : {state.meshGeom, state.meshTransform, state.primitiveGeom, state.primitiveTransform}) {
        EXPECT_EQ(GeomRecord(geom), &vehicle.record);
    }
    // The vehicle's own space lies in the awake space and holds both transforms.
    EXPECT_EQ(dGeomGetSpace(reinterpret_cast<dGeomID>(state.space)), AwakeSpace());
    EXPECT_EQ(dGeomGetSpace(state.meshTransform), state.space);
    EXPECT_EQ(dGeomGetSpace(state.primitiveTransform), state.space);
    m_physics->DestroyVehicle(vehicle.state, {});
}

TEST_F(Builders, AWheelHangsBelowItsAnchorOnAHinge2WithTheVehiclesAxes)
{
    SVehicle vehicle;
    vehicle.pose.position = Vec3(80, 50, 80);
    const float half = std::sqrt(0.5f);
    vehicle.pose.orientation = ox::Quaternion{0.0f, half, 0.0f, half};
    ASSERT_TRUE(Build(vehicle));
    ASSERT_TRUE(BuildWheels(vehicle));
    // Anchor (1, 0, 1.5) turned to (1.5, 0, -1), then lowered by the suspension height.
    const SPhysicsState& wheel = vehicle.wheels[1];
    // The anchor counts from the entity origin and not from the body: 80 + 1.5 = 81.5, 50 - 0.3 =
    // 49.7, 80 - 1 = 79. Counted from the body at 80.1, x would be 81.6.
    ExpectAt(dBodyGetPosition(wheel.body), Vec3(81.5f, 49.7f, 79.0f));
    dVector3 anchor;
    dJointGetHinge2Anchor(wheel.joint, anchor);
    ExpectAt(anchor, Vec3(81.5f, 49.7f, 79.0f));
    dVector3 axis;
    // The first axis is the vertical one, which a turn about y leaves unchanged; only the second
    // axis can show that the vehicle's orientation was applied.
    dJointGetHinge2Axis1(wheel.joint, axis);
    ExpectAt(axis, Vec3(0, 1, 0));
    dJointGetHinge2Axis2(wheel.joint, axis);
    ExpectAt(axis, Vec3(0, 0, 1));  // (-1, 0, 0) turned
    EXPECT_NEAR(dJointGetHinge2Param(wheel.joint, dParamFudgeFactor), 0.1, 1e-9);
    // The order of the bodies matters: in a hinge-2 joint the first axis is fixed to body 0 and
    // the second to body 1, so the chassis has to come first.
    EXPECT_EQ(dJointGetBody(wheel.joint, 0), vehicle.state.body);
    EXPECT_EQ(dJointGetBody(wheel.joint, 1), wheel.body);
    dMass mass;
    dBodyGetMass(wheel.body, &mass);
    EXPECT_NEAR(mass.mass, 5.0, 1e-6);
    EXPECT_NEAR(dGeomSphereGetRadius(wheel.primitiveGeom), 0.6, 1e-6);
    EXPECT_EQ(dGeomGetBody(wheel.primitiveGeom), wheel.body);
    EXPECT_EQ(GeomRecord(wheel.primitiveGeom), &vehicle.wheelRecords[1]);
    EXPECT_EQ(wheel.space, vehicle.state.space) << "a wheel without a space of its own uses the vehicle's";
    EXPECT_EQ(dGeomGetSpace(wheel.primitiveGeom), vehicle.state.space);
    m_physics->DestroyVehicle(vehicle.state, vehicle.Wheels());
}

TEST_F(Builders, AChassisAndItsWheelsNeverCollide)
{
    SVehicle vehicle;
    // High above the terrain, so that a contact found here could only come from the vehicle's own
    // parts.
    vehicle.pose.position = Vec3(80, 150, 80);
    ASSERT_TRUE(Build(vehicle));
    // Wheels so large that they reach into the hull capsule.
    ASSERT_TRUE(BuildWheels(vehicle, 1.5f));
    GetCollisionEngine()->Collide();
    for (const dBodyID body : {vehicle.state.body, vehicle.wheels[0].body, vehicle.wheels[3].body}) {
        // The hinges are joints of these bodies too, so the test asks for the type and not for an
        // empty list.
        for (int i = 0; i < dBodyGetNumJoints(body); ++i) {
            EXPECT_NE(dJointGetType(dBodyGetJoint(body, i)), dJointTypeContact);
        }
    }
    m_physics->DestroyVehicle(vehicle.state, vehicle.Wheels());
}

TEST_F(Builders, RemovingAVehicleTwiceIsHarmless)
{
    SVehicle vehicle;
    vehicle.pose.position = Vec3(80, 50, 80);
    ASSERT_TRUE(Build(vehicle));
    ASSERT_TRUE(BuildWheels(vehicle));
    m_physics->DestroyVehicle(vehicle.state, vehicle.Wheels());
    EXPECT_EQ(vehicle.state.body, nullptr);
    EXPECT_EQ(vehicle.state.space, nullptr);
    EXPECT_EQ(vehicle.wheels[2].joint, nullptr);
    EXPECT_EQ(vehicle.wheels[2].primitiveGeom, nullptr);
    // The offset is cleared along with the handles, so the state is as good as new for another
    // build.
    EXPECT_EQ(vehicle.state.geomOffset.y, 0.0f);
    // The same states go in again, now with null handles, and must be passed over instead of being
    // destroyed a second time.
    m_physics->DestroyVehicle(vehicle.state, vehicle.Wheels());
    EXPECT_EQ(vehicle.state.body, nullptr);
}

TEST_F(Builders, AThousandCreateRemoveCyclesLeakNothing)
{
    const COdeMemory memory;
    long long afterFirst = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        SVehicle vehicle;
        vehicle.pose.position = Vec3(80, 50, 80);
        // Runs through the wheeled classes 0 to 3 in turn, so a leak in any of their capsule sizes
        // would show as well.
        ASSERT_TRUE(Build(vehicle, cycle % 4));
        ASSERT_TRUE(BuildWheels(vehicle));
        m_physics->DestroyVehicle(vehicle.state, vehicle.Wheels());
        // The baseline is taken after the first cycle and not before it, because the first build
        // makes mesh data that stays for the level. The other 999 cycles may add nothing to it.
        if (cycle == 0) {
            afterFirst = COdeMemory::LiveBytes();
        }
    }
    EXPECT_EQ(COdeMemory::LiveBytes(), afterFirst);
}

TEST_F(Builders, VehiclesFromOneMeshShareItsMeshData)
{
    SVehicle first;
    SVehicle second;
    ASSERT_TRUE(Build(first));
    ASSERT_TRUE(Build(second));
    // Both builds pass the same mesh object, and both geoms must then name one data object instead
    // of a copy for each vehicle.
    EXPECT_EQ(dGeomTriMeshGetTriMeshDataID(first.state.meshGeom), dGeomTriMeshGetTriMeshDataID(second.state.meshGeom));
    m_physics->DestroyVehicle(first.state, {});
    m_physics->DestroyVehicle(second.state, {});
}

TEST_F(Builders, AHullWithoutItsMeshIsNotMadeAndTheBodyGoes)
{
    const COdeMemory memory;
    CCollisionMesh broken = m_mesh;
    // The mesh has vertices 0 to 7, so 8 is the first index out of range.
    broken.triangles[3][1] = 8;
    // No hull has been built from this mesh before, so the count also shows whether data for the
    // refused mesh was left behind.
    const long long before = COdeMemory::LiveBytes();
    SVehicle vehicle;
    const std::string warning = WarningOf([&] { EXPECT_FALSE(Build(vehicle, 0, &broken)); });
    EXPECT_NE(warning.find("triangle 3 of the collision mesh names vertex 8 of 8"), std::string::npos) << warning;
    EXPECT_EQ(vehicle.state.body, nullptr);
    EXPECT_EQ(vehicle.state.space, nullptr);
    EXPECT_EQ(vehicle.state.meshGeom, nullptr);
    EXPECT_EQ(COdeMemory::LiveBytes(), before);
}

// Calls the mesh builder directly, without a vehicle around it, so that the refusal is known to
// come from the mesh check itself. The counts are fields apart from the arrays, which is why a
// mesh can claim more than it holds.
TEST_F(Builders, MeshesODECannotTakeAreRefusedWithAWarning)
{
    struct SCase {
        const char* name;
        std::function<void(CCollisionMesh&)> spoil;
        const char* warning;
    };
    const SCase cases[] = {
        {"no triangles", [](CCollisionMesh& m) { m.triangleCount = 0; }, "has no triangles"},
        {"more vertices claimed than held", [](CCollisionMesh& m) { m.vertexCount = 9; }, "claims 9 vertices"},
        {"more triangles claimed than held", [](CCollisionMesh& m) { m.triangleCount = 13; }, "holds 8 and 12"},
        {"a negative index", [](CCollisionMesh& m) { m.triangles[0][0] = -1; }, "names vertex -1"},
        {"a vertex at infinity", [](CCollisionMesh& m) { m.vertices[5][1] = std::numeric_limits<float>::infinity(); },
         "vertex 5 of the collision mesh is not finite"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one fault from hiding the next.
        CCollisionMesh mesh = m_mesh;
        c.spoil(mesh);
        SPhysicsState state;
        SGeomUserData record;
        const std::string warning = WarningOf([&] {
            EXPECT_FALSE(GetCollisionEngine()->CreateEntityMeshGeom(state, record, SEntityPose(), &mesh, false));
        });
        EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
        EXPECT_EQ(state.meshGeom, nullptr);
        EXPECT_EQ(state.space, nullptr);
    }
}

// Bad numbers must be turned away with a warning that names the quantity and its value, with no
// exception and no memory left over.
TEST_F(Builders, MassesRadiiAndSizesThatAreNotFiniteAndPositiveMakeNothing)
{
    const CFatalErrorCatcher fatal;
    const COdeMemory memory;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct SCase {
        const char* name;
        // Returns whether the part under test was built, so false is the wanted answer.
        std::function<bool(Builders&, SVehicle&)> build;
        const char* warning;
    };
    // The mesh is named by a pointer to member, so the table can choose one of the fixture's
    // meshes and leave the object to be supplied when the case runs.
    auto vehicleWith = [](float mass, const CCollisionMesh Builders::*mesh) {
        return [mass, mesh](Builders& t, SVehicle& v) {
            t.m_definition.fMass = mass;
            return t.Build(v, 0, &(t.*mesh));
        };
    };
    auto wheelWith = [](float mass, float radius) {
        return [mass, radius](Builders& t, SVehicle& v) {
            if (!t.Build(v)) {
                // True counts as a failure in the loop below. A chassis that could not be made is
                // therefore not mistaken for a refused wheel.
                return true;
            }
            // The mass under test goes in as the last argument, while the definition keeps its
            // wheel mass of 5; the check has to look at the argument.
            const bool built = GetPhysics()->CreateWheel(v.wheels[0], v.wheelRecords[0], v.state, v.pose,
                                                         t.m_definition, Vec3(1, 0, 1), radius, mass);
            // The chassis is sound and has to go even when the wheel was refused, or the byte
            // count could not return to its start.
            GetPhysics()->DestroyVehicle(v.state, v.Wheels());
            return built;
        };
    };
    const SCase cases[] = {
        {"a chassis of no mass", vehicleWith(0.0f, &Builders::m_mesh), "the vehicle's mass is 0"},
        {"a chassis of negative mass", vehicleWith(-5.0f, &Builders::m_mesh), "the vehicle's mass is -5"},
        {"a chassis of NaN mass", vehicleWith(nan, &Builders::m_mesh), "the vehicle's mass is nan"},
        {"a chassis of endless mass", vehicleWith(inf, &Builders::m_mesh), "the vehicle's mass is inf"},
        {"a flat mesh", vehicleWith(100.0f, &Builders::m_flatMesh), "the collision mesh's height is 0"},
        {"a mesh taller than long", vehicleWith(100.0f, &Builders::m_tallMesh), "the hull capsule's length is -"},
        {"a wheel of no mass", wheelWith(0.0f, 0.5f), "the wheel's mass is 0"},
        {"a wheel of NaN mass", wheelWith(nan, 0.5f), "the wheel's mass is nan"},
        {"a wheel of no radius", wheelWith(5.0f, 0.0f), "the wheel's radius is 0"},
        {"a wheel of endless radius", wheelWith(5.0f, inf), "the wheel's radius is inf"},
    };
    // The mesh's data is made once, for the whole level.
    SVehicle warmUp;
    ASSERT_TRUE(Build(warmUp));
    m_physics->DestroyVehicle(warmUp.state, {});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const long long before = COdeMemory::LiveBytes();
        SVehicle vehicle;
        // Starts as true so that a case that throws before it returns is counted as a failure.
        bool built = true;
        const std::string warning = WarningOf([&] { EXPECT_NO_THROW(built = c.build(*this, vehicle)); });
        EXPECT_FALSE(built);
        EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
        EXPECT_EQ(vehicle.state.body, nullptr);
        EXPECT_EQ(vehicle.wheels[0].body, nullptr);
        EXPECT_EQ(COdeMemory::LiveBytes(), before);
        // The chassis cases write their mass into the shared definition. Left there, a bad mass
        // would make the chassis fail in a wheel case that followed directly.
        m_definition.fMass = 100.0f;
    }
}

TEST_F(Builders, OnlyWheeledClassesAndDronesGetPhysics)
{
    SVehicle drone;
    drone.pose.position = Vec3(80, 50, 80);
    ASSERT_TRUE(Build(drone, 5));
    // No body is made for class 5, yet the mesh, its carrier and a space in the awake space are,
    // so a drone still takes part in collision.
    EXPECT_EQ(drone.state.body, nullptr) << "drones fly kinematically";
    EXPECT_EQ(GetTransformedGeom(drone.state.meshTransform), drone.state.meshGeom);
    EXPECT_EQ(dGeomGetSpace(reinterpret_cast<dGeomID>(drone.state.space)), AwakeSpace());
    m_physics->DestroyVehicle(drone.state, {});

    for (const int vehicleClass : {-1, 4, 6}) {
        SVehicle other;
        EXPECT_FALSE(Build(other, vehicleClass)) << vehicleClass;
        EXPECT_EQ(other.state.space, nullptr);
    }
    SVehicle once;
    ASSERT_TRUE(Build(once));
    const dBodyID body = once.state.body;
    // The refusal must come before anything is written to the state, or the first body's handle
    // would be lost and never destroyed.
    EXPECT_FALSE(Build(once)) << "a vehicle with a body already";
    EXPECT_EQ(once.state.body, body);
    m_physics->DestroyVehicle(once.state, {});
    SVehicle meshless;
    // Goes past Build, which would replace the null mesh by m_mesh.
    EXPECT_FALSE(m_physics->CreateVehicle(meshless.state, meshless.record, meshless.pose, m_definition, nullptr, 0));
}

TEST_F(Builders, AStaticMeshStandsAtItsPoseInTheStaticSpace)
{
    SPhysicsState state;
    SGeomUserData record;
    SEntityPose pose;
    pose.position = Vec3(30, 5, 40);
    pose.orientation = ox::Quaternion{0.0f, 0.0f, 1.0f, 0.0f};
    ASSERT_TRUE(GetCollisionEngine()->CreateEntityMeshGeom(state, record, pose, &m_mesh, false));
    EXPECT_EQ(state.space, StaticSpace());
    EXPECT_EQ(dGeomGetSpace(state.meshGeom), StaticSpace());
    // A mesh without a body is placed directly in the world, so it needs no carrier to hold an
    // offset.
    EXPECT_EQ(state.meshTransform, nullptr);
    ExpectAt(dGeomGetPosition(state.meshGeom), Vec3(30, 5, 40));
    dQuaternion q;
    dGeomGetQuaternion(state.meshGeom, q);
    // A quaternion and its negative are the same rotation, hence the absolute value; z is at index
    // 3 when w comes first.
    EXPECT_NEAR(std::fabs(q[3]), 1.0, 1e-6) << "half a turn about z, w first";
    GetCollisionEngine()->RemoveEntityGeoms(state);
}

TEST_F(Builders, GeomsAreSwitchedOnAndOffTogether)
{
    SVehicle vehicle;
    ASSERT_TRUE(Build(vehicle));
    const SPhysicsState& s = vehicle.state;
    // Carrier and carried geom have separate enabled flags, so all four are checked one by one.
    const dGeomID geoms[] = {s.primitiveTransform, s.primitiveGeom, s.meshTransform, s.meshGeom};
    m_physics->DisableEntityGeoms(s);
    for (const dGeomID geom : geoms) {
        EXPECT_FALSE(dGeomIsEnabled(geom));
    }
    m_physics->EnableEntityGeoms(s);
    for (const dGeomID geom : geoms) {
        EXPECT_TRUE(dGeomIsEnabled(geom));
    }
    // A state that was never built holds no geoms, and the call must pass over it.
    m_physics->DisableEntityGeoms(SPhysicsState());
    m_physics->DestroyVehicle(vehicle.state, {});
}

}  // namespace
}  // namespace gd
