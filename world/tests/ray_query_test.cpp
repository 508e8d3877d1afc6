/*
 * Tests what a ray reports: whether it hit, how far along, whose geom, and which way the surface
 * faces. The fixture sets three round targets far apart, each tied to a record with its own
 * collision class, and some tests add a car for its hull and wheels. The same queries are made
 * through CastRay, the engine's Raycast and the line-of-sight calls, whose answers have to agree.
 * The distance comes back as a fraction of the ray's length, where 1 means that nothing was met.
 */
#include "world/tests/combat_targets.h"

#include <cmath>
#include <string>

namespace gd {
namespace {

// Fractions count against this length: a hit 9 units out reads 0.45.
constexpr float kRayLength = 20.0f;

// The records are fixture members because the geoms are tied to them and the tests compare a hit
// with their addresses.
class RayQuery : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // The ray flags choose by collision class, so each target has a class of its own.
        m_drone.collisionClass = kCollisionKorvath;
        m_structure.collisionClass = kCollisionStructure;
        m_missile.collisionClass = kCollisionProjectile;
        AddOwnSpaceSphere(m_drone, kDroneAt, 1.0f);
        AddStatic(dCreateSphere(nullptr, 1.0f), m_structure, kStructureAt);
        // An ODE capsule lies along its own z axis, so a ray along x meets its side, 0.3 from the
        // centre.
        AddStatic(dCreateCapsule(nullptr, 0.3f, 2.0f), m_missile, kMissileAt);
    }

    // From 10 units along -x of the target, along +x.
    bool CastAt(const Vec3& target, int flags, SRayResult* out = nullptr)
    {
        // The ray reaches 10 units past the target's centre, so a miss is never due to its length.
        return m_physics->CastRay(target - Vec3(10.0f, 0.0f, 0.0f), Vec3(1, 0, 0), kRayLength, out, flags);
    }

    // The targets stand 50 units apart in z, so that a 20-unit ray along x at one cannot meet
    // another.
    const Vec3 kDroneAt{200.0f, 10.0f, 200.0f};
    const Vec3 kStructureAt{200.0f, 10.0f, 250.0f};
    const Vec3 kMissileAt{200.0f, 10.0f, 300.0f};
    SGeomUserData m_drone;
    SGeomUserData m_structure;
    SGeomUserData m_missile;
};

TEST_F(RayQuery, ANearerTerrainHitIsKeptOverAVehicleBehindItAndFirstHitOnlyStopsThere)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    const Vec3 origin = car.position - Vec3(0.0f, 0.0f, 30.0f);
    const Vec3 along(0.0f, 0.0f, 1.0f);
    const float length = 50.0f;

    SRayResult result;
    ASSERT_TRUE(m_physics->CastRay(origin, along, length, &result, 0));
    ASSERT_NE(result.hit, nullptr);
    EXPECT_EQ(result.hit->owner, &car);
    // The car's centre is 30 units away and its front face about 2 nearer: 28 of 50, or 0.56.
    EXPECT_NEAR(result.fraction, 28.0f / length, 0.02f) << "the hull's front face";

    // A ridge of the grid between the ray's start and the car; the ODE terrain is not asked.
    for (int ix = 0; ix < kPoints; ++ix) {
        m_grid->heights[static_cast<std::size_t>(9 * kPoints + ix)] = 20.0f;
    }
    const float terrain = m_grid->TraceRay(origin, along, length, 5.0f);
    // Makes sure that the ridge really is nearer than the car, whose fraction is about 0.56.
    ASSERT_LT(terrain, 0.5f);
    ASSERT_TRUE(m_physics->CastRay(origin, along, length, &result, 0));
    // Terrain has no geom record, so a hit can come with a null record; the return value and the
    // fraction tell it from a miss.
    EXPECT_EQ(result.hit, nullptr);
    EXPECT_EQ(result.fraction, terrain);
    EXPECT_NEAR(result.position.z, origin.z + terrain * length, 1e-3f);

    // Had the geom pass run, its first hit would have reported fraction 0.
    const SRayResult* first = GetCollisionEngine()->Raycast(origin, along, length, 0, true);
    EXPECT_EQ(first->fraction, terrain);
    EXPECT_FALSE(m_physics->IsRayClear(origin, along, length, 0));
    EXPECT_FALSE(CPhysics::IsLineOfSightClear(origin, origin + along * length, 0));
}

TEST_F(RayQuery, AGeomHitWithFirstHitOnlyReportsFractionZeroAndTheNoHitRecord)
{
    const SRayResult* first =
        GetCollisionEngine()->Raycast(kDroneAt - Vec3(10.0f, 0.0f, 0.0f), Vec3(1, 0, 0), kRayLength, 0, true);
    // The 0 says blocked and not where: the sphere's face is 9 units out, which a full query would
    // report as 0.45.
    EXPECT_EQ(first->fraction, 0.0f);
    EXPECT_EQ(first->hit, nullptr);
    EXPECT_TRUE(CPhysics::IsLineOfSightClear(kDroneAt + Vec3(0, 5, 0), kDroneAt + Vec3(10, 5, 0), 0));
    EXPECT_FALSE(CPhysics::IsLineOfSightClear(kDroneAt - Vec3(5, 0, 0), kDroneAt + Vec3(5, 0, 0), 0));
}

TEST_F(RayQuery, ALineOfSightFromAPointToItselfIsClear)
{
    // Inside the drone's sphere: a ray of no length has no direction to normalise.
    EXPECT_TRUE(CPhysics::IsLineOfSightClear(kDroneAt, kDroneAt, 0));
    SRayResult result;
    EXPECT_FALSE(m_physics->CastRayBetween(kDroneAt, kDroneAt, &result, 0));
    EXPECT_EQ(result.fraction, 1.0f);
}

TEST_F(RayQuery, ARayWithoutADirectionMeetsNothing)
{
    // From inside the drone's sphere: a view whose eye sits on its target casts such rays.
    const float notANumber = std::nanf("");
    // None of the three gives a usable direction. The last is tiny but not zero, so a plain
    // comparison with zero would let it through.
    for (const Vec3& direction : {Vec3(0, 0, 0), Vec3(notANumber, 0, 0), Vec3(1e-9f, 0, 0)}) {
        SRayResult result;
        EXPECT_FALSE(m_physics->CastRay(kDroneAt, direction, kRayLength, &result, 0)) << direction.x;
        EXPECT_EQ(result.hit, nullptr);
    }
}

TEST_F(RayQuery, EachFlagLeavesOutItsKindsOfGeomAndNormalsFaceTheOrigin)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    const CWheel& wheel = *car.wheels[0];
    // The side of the car the wheel is on, so that the ray down can be moved away from the hull.
    const float outward = wheel.position.x > car.position.x ? 1.0f : -1.0f;

    enum EHull {
        kNone,
        kMesh,
        kCapsule
    };
    struct SRow {
        int flags;
        EHull hull;
        bool wheel, drone, structure, missile;
    };
    // Without flags the mesh wins over the capsule because it reaches further out. 0x02 leaves out
    // the mesh, 0x04 the capsule together with the wheels, so 0x06 leaves nothing of the car. The
    // last row, 0x17, joins 0x01, 0x02, 0x04 and 0x10.
    const SRow rows[] = {
        {0x00, kMesh, true, true, true, true},     {0x01, kMesh, true, false, true, false},
        {0x02, kCapsule, true, true, true, true},  {0x04, kMesh, false, true, true, true},
        {0x06, kNone, false, true, true, true},    {0x10, kMesh, true, true, false, true},
        {0x20, kMesh, true, true, false, false},   {0x80, kMesh, true, true, true, false},
        {0x17, kNone, false, false, false, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE("flags " + std::to_string(row.flags));
        SRayResult result;

        // From the side at the hull's middle: the mesh's face 0.9 out, the capsule's 0.525.
        const bool hullHit =
            m_physics->CastRay(car.position + Vec3(10, 0, 0), Vec3(-1, 0, 0), kRayLength, &result, row.flags);
        EXPECT_EQ(hullHit, row.hull != kNone);
        if (hullHit) {
            EXPECT_EQ(result.hit, &car.geomData);
            const float distance = result.fraction * kRayLength;
            // From 10 units out, 10 - 0.9 = 9.1 for the mesh and 10 - 0.525 = 9.475 for the
            // capsule. The tolerance is under half the gap of 0.375, so one shape cannot pass for
            // the other.
            EXPECT_NEAR(distance, row.hull == kMesh ? 9.1f : 9.475f, 0.12f);
            EXPECT_GT(result.normal.x, 0.0f) << "faces back along +x, towards the origin";
        }

        // Straight down beside the hull, through the wheel only.
        const Vec3 overWheel = wheel.position + Vec3(outward * 0.3f, 5.0f, 0.0f);
        // The ray ends level with the wheel's centre, above the ground, so that with the wheels
        // left out there is no terrain to hit instead.
        const bool wheelHit = m_physics->CastRay(overWheel, Vec3(0, -1, 0), 5.0f, &result, row.flags);
        EXPECT_EQ(wheelHit, row.wheel);
        if (wheelHit) {
            EXPECT_EQ(result.hit, &wheel.geomData);
            EXPECT_GT(result.normal.y, 0.0f);
        }

        const struct {
            const char* name;
            Vec3 at;
            bool expected;
            SGeomUserData* record;
        } others[] = {{"drone", kDroneAt, row.drone, &m_drone},
                      {"structure", kStructureAt, row.structure, &m_structure},
                      {"missile", kMissileAt, row.missile, &m_missile}};
        for (const auto& other : others) {
            SCOPED_TRACE(other.name);
            const bool hit = CastAt(other.at, row.flags, &result);
            EXPECT_EQ(hit, other.expected);
            if (hit) {
                EXPECT_EQ(result.hit, other.record);
                EXPECT_LT(result.normal.x, 0.0f);
                EXPECT_NEAR(result.position.x, other.at.x - (other.record == &m_missile ? 0.3f : 1.0f), 1e-3f);
            }
        }
    }
}

TEST_F(RayQuery, NothingHitGivesTheNoHitValues)
{
    SRayResult result;
    // A value no miss reports, so that the 1 below must have been written by the cast.
    result.fraction = 0.25f;
    EXPECT_FALSE(m_physics->CastRay(Vec3(100, 50, 100), Vec3(0, 0, 1), 20.0f, &result, 0));
    EXPECT_EQ(result.fraction, 1.0f);
    EXPECT_EQ(result.hit, nullptr);
    // A miss leaves a position that is no place in the world, so it may be used only after a hit.
    EXPECT_EQ(result.position.x, FLT_MAX);
    EXPECT_EQ(result.normal.y, 1.0f);
}

}  // namespace
}  // namespace gd
