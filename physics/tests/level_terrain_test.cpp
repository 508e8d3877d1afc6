/*
 * Checks how a level's bounds, ground and invisible walls become ODE geometry, and how bodies
 * behave on them. Bad level data must fail with a warning instead of reaching ODE's fatal checks,
 * at two stages: the initialise message makes the collision spaces, then CreateTerrain makes the
 * ground and walls. The later tests drop or slide bodies in a finished level and compare where
 * they come to rest with heights worked out from their shapes. A changed world box needs a
 * shutdown and a new start, which Remake carries out.
 */
#include "physics/build_checks.h"
#include "physics/geom_transform.h"
#include "physics/tests/physics_test_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace gd {
namespace {

using LevelTerrainData = CPhysicsWorldTest;

// Each top corner spoils one axis: NaN in x or z, infinity in y, or a y of -1 under the bottom
// corner at 0. The spaces must be refused before ODE sees such an extent.
TEST_F(LevelTerrainData, ABoxWithoutFiniteSizeFailsTheLevelWithAMessage)
{
    const CFatalErrorCatcher fatal;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vec3& top :
         {Vec3(nan, kTop, kSide), Vec3(kSide, inf, kSide), Vec3(kSide, kTop, nan), Vec3(kSide, -1.0f, kSide)}) {
        SCOPED_TRACE(DescribeVec3(top));
        m_physics->SetEngineWorldBox(top, Vec3());
        const std::string warning =
            WarningOf([this] { EXPECT_NO_THROW(EXPECT_FALSE(Send(*m_physics, kMsgInitialise))); });
        EXPECT_NE(warning.find("Warning: Physics: the collision spaces made nothing: "), std::string::npos) << warning;
        EXPECT_FALSE(GetDynamicsEngine()->HasWorld());
        EXPECT_EQ(GetCollisionEngine()->GetAwakeSpace(), nullptr);
        // A close without a matching open trips ODE's own check, which surfaces as an exception
        // here. The throw therefore shows that the failed start had already closed ODE.
        EXPECT_THROW(dCloseODE(), std::runtime_error) << "ODE is closed again";
        EXPECT_NO_THROW(Send(*m_physics, kMsgShutdown));
    }
}

// These boxes are good enough for the collision spaces, so the initialise message succeeds and
// only CreateTerrain fails. Every case starts and shuts down its own level, so no failure carries
// over into the next.
TEST_F(LevelTerrainData, LevelDataODEWouldRefuseFailsTheTerrainWithAMessage)
{
    const CFatalErrorCatcher fatal;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase {
        const char* name;
        Vec3 bottom;
        Vec3 top;
        float wallSize;
        int cellsPerSide;
    };
    // Each row spoils one input and keeps the others usable. The box below the ground still has a
    // positive extent, from -10 to -1, but walls reach up to 2 * top.y, which is -2 here and so
    // lies under ground at 0.
    const SCase cases[] = {
        {"a box without width", Vec3(), Vec3(0, kTop, kSide), kWallSize, kPoints},
        {"a box without depth", Vec3(), Vec3(kSide, kTop, 0), kWallSize, kPoints},
        {"a box below the ground", Vec3(0, -10, 0), Vec3(kSide, -1, kSide), kWallSize, kPoints},
        {"negative walls", Vec3(), Vec3(kSide, kTop, kSide), -1.0f, kPoints},
        {"NaN walls", Vec3(), Vec3(kSide, kTop, kSide), nan, kPoints},
        {"a grid without cells", Vec3(), Vec3(kSide, kTop, kSide), kWallSize, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_world->levelDef.fInvisibleWallSize = c.wallSize;
        m_grid->cellsPerSide = c.cellsPerSide;
        m_physics->SetEngineWorldBox(c.top, c.bottom);
        ASSERT_TRUE(Send(*m_physics, kMsgInitialise));
        const std::string warning = WarningOf([this] { EXPECT_NO_THROW(EXPECT_FALSE(m_physics->CreateTerrain())); });
        EXPECT_NE(warning.find("Warning: Physics: the level's terrain made nothing: "), std::string::npos) << warning;
        EXPECT_EQ(GetCollisionEngine()->GetTerrain(), nullptr);
        Send(*m_physics, kMsgShutdown);
    }

    // The box is made valid again and the wall size is still kWallSize from the last case, so the
    // missing grid is what CreateTerrain must report.
    m_physics->SetEngineWorldBox(Vec3(kSide, kTop, kSide), Vec3());
    m_world->surfaceGrid = nullptr;
    ASSERT_TRUE(Send(*m_physics, kMsgInitialise));
    EXPECT_NE(WarningOf([this] { EXPECT_FALSE(m_physics->CreateTerrain()); }).find("no terrain grid"),
              std::string::npos);
    Send(*m_physics, kMsgShutdown);
}

// A level's physics, made again for another box once the ground has its shape.
class LevelTerrain : public CPhysicsLevelTest {
protected:
    // The fixture's level is already running, so it is shut down first; the new box is set before
    // the initialise message that builds the spaces from it. Shape the ground before calling this.
    // A failed ASSERT here returns from this helper only, not from the test that called it.
    void Remake(const Vec3& top)
    {
        Send(*m_physics, kMsgShutdown);
        m_physics->SetEngineWorldBox(top, Vec3());
        ASSERT_TRUE(Send(*m_physics, kMsgInitialise));
        ASSERT_TRUE(m_physics->CreateTerrain());
    }
};

// Works out the size and centre of the four walls independently and looks for each among the geoms
// in the awake space. The oblong levels would expose swapped x and z extents, which a square one
// hides.
TEST_F(LevelTerrain, FourWallsStandOnTheBordersOfEachSideFromTheLowestGround)
{
    struct SWall {
        Vec3 size;
        Vec3 centre;
    };
    struct SCase {
        const char* name;
        Vec3 top;
        float ground;
    };
    const float w = kWallSize;
    const SCase cases[] = {
        {"a square level", Vec3(kSide, kTop, kSide), 5.0f},
        {"a level longer than wide", Vec3(kSide / 2, kTop, kSide), 5.0f},
        {"a level wider than long", Vec3(kSide, kTop, kSide / 2), 5.0f},
        {"ground below 0", Vec3(kSide, kTop, kSide), -20.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeGround([&c](float, float) { return c.ground; });
        Remake(c.top);
        const Vec3 top = c.top;
        // Walls run from the lower of 0 and the ground up to 2 * top.y. Ground at 5 gives bottom
        // 0, height 2 * kTop and centre kTop; ground at -20 gives bottom -20, height 2 * kTop + 20
        // and centre kTop - 10.
        const float bottom = std::min(0.0f, c.ground);
        const float height = 2 * top.y - bottom;
        const float middle = (2 * top.y + bottom) / 2;
        // The walls stand inside the box: a centre at top.z - w / 2 makes the wall span top.z - w
        // to top.z, with its outer face on the border.
        const std::vector<SWall> expected = {
            {Vec3(top.x, height, w), Vec3(top.x / 2, middle, top.z - w / 2)},
            {Vec3(top.x, height, w), Vec3(top.x / 2, middle, w / 2)},
            {Vec3(w, height, top.z), Vec3(top.x - w / 2, middle, top.z / 2)},
            {Vec3(w, height, top.z), Vec3(w / 2, middle, top.z / 2)},
        };
        // A probe over the whole level finds every geom of the awake space.
        std::vector<dGeomID> found;
        // The probe belongs to no space, so it must be destroyed by hand. A space is itself a geom
        // in ODE, which is why the cast below works, and the callback gets pairs whose bounding
        // boxes overlap without any exact shape test.
        const dGeomID probe = dCreateSphere(nullptr, 10 * kSide);
        dSpaceCollide2(probe, reinterpret_cast<dGeomID>(AwakeSpace()), &found, [](void* data, dGeomID, dGeomID geom) {
            static_cast<std::vector<dGeomID>*>(data)->push_back(geom);
        });
        dGeomDestroy(probe);
        std::vector<SWall> walls;
        for (const dGeomID geom : found) {
            if (dGeomGetClass(geom) == dBoxClass) {
                dVector3 size;
                dGeomBoxGetLengths(geom, size);
                const dReal* centre = dGeomGetPosition(geom);
                walls.push_back({Vec3(float(size[0]), float(size[1]), float(size[2])),
                                 Vec3(float(centre[0]), float(centre[1]), float(centre[2]))});
                // A geom without a body never moves in ODE, and the null data means that a wall
                // carries no user record.
                EXPECT_EQ(dGeomGetData(geom), nullptr);
                EXPECT_EQ(dGeomGetBody(geom), nullptr);
            }
        }
        ASSERT_EQ(walls.size(), expected.size());
        for (const SWall& want : expected) {
            int matches = 0;
            for (const SWall& wall : walls) {
                // The limit is on the squared distance, so sizes and centres may differ by up to
                // 0.001 units.
                const bool same =
                    wall.size.DistanceSquared(want.size) < 1e-6f && wall.centre.DistanceSquared(want.centre) < 1e-6f;
                matches += same ? 1 : 0;
            }
            // With the counts equal, exactly one match for each expected wall rules out both a
            // missing wall and a doubled one.
            EXPECT_EQ(matches, 1) << want.centre.x << ", " << want.centre.z;
        }
    }
}

// Ground below 0 and the far end of a level longer than wide hold what lands there.
TEST_F(LevelTerrain, GroundBelowZeroAndAtTheFarEndOfAnOblongLevelHoldsWhatLandsOnIt)
{
    struct SCase {
        const char* name;
        Vec3 top;
        float ground;
        Vec3 drop;
    };
    // Both drops start 3 units above the ground: -17 over -20, and 8 over 5. The second lands at z
    // = 135, far along the longer side.
    const SCase cases[] = {
        {"ground below 0", Vec3(kSide, kTop, kSide), -20.0f, Vec3(55, -17, 55)},
        {"the far end of a level longer than wide", Vec3(kSide / 2, kTop, kSide), 5.0f, Vec3(35, 8, 135)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeGround([&c](float, float) { return c.ground; });
        Remake(c.top);
        const dGeomID sphere = dCreateSphere(AwakeSpace(), 1.0);
        const dBodyID ball = MakeBody(sphere, c.drop);
        const dGeomID box = dCreateBox(AwakeSpace(), 2.0, 1.0, 2.0);
        // Ten units apart along x, the ball and the crate cannot touch each other.
        const dBodyID crate = MakeBody(box, c.drop + Vec3(10, 0, 0));
        RunFor(2.0f);
        // At rest the centre stands one radius, or half the box's height, above the ground: -19
        // and -19.5 over ground at -20.
        EXPECT_NEAR(dBodyGetPosition(ball)[1], c.ground + 1.0f, 0.05f);
        EXPECT_NEAR(dBodyGetPosition(crate)[1], c.ground + 0.5f, 0.05f);
        // These must go before the next Remake shuts down the space and world they were made in.
        dGeomDestroy(sphere);
        dGeomDestroy(box);
        dBodyDestroy(ball);
        dBodyDestroy(crate);
    }
}

// The height of the centre above the ground plane h = base + slope x, measured along its normal.
float HeightAboveSlope(dBodyID body, float base, float slope)
{
    const dReal* p = dBodyGetPosition(body);
    // Dividing the vertical gap by sqrt(1 + slope²) gives the distance along the normal. At slope
    // 0.2 the ground at x = 55 is 16, so a ball centred at 17.02 has a gap of 1.02, and 1.02 /
    // 1.0198 is about its radius of 1.
    return static_cast<float>((p[1] - (base + slope * p[0])) / std::sqrt(1.0 + slope * slope));
}

TEST_F(LevelTerrain, ASphereABoxAndATransformedCapsuleSettleOnFlatAndSlopedGround)
{
    for (const float slope : {0.0f, 0.2f}) {
        SCOPED_TRACE(slope);
        ShapeGround([slope](float x, float) { return 5.0f + slope * x; });
        auto groundAt = [slope](float x) { return 5.0f + slope * x; };
        // Each dropped inside a cell, clear of the grid lines.

        const dGeomID sphere = dCreateSphere(AwakeSpace(), 1.0);
        const dBodyID ball = MakeBody(sphere, Vec3(55, groundAt(55) + 3, 55));
        const dGeomID box = dCreateBox(AwakeSpace(), 2.0, 1.0, 2.0);
        const dBodyID crate = MakeBody(box, Vec3(85, groundAt(85) + 3, 55));
        // A capsule lying down the slope, carried 1 unit along its axis by a transform on its body.
        const dGeomID carrier = CreateGeomTransform(AwakeSpace());
        // A geom inside a transform must not be in a space itself, hence the null. ODE capsules
        // lie along their local z axis, so a quarter turn about y lays this one along x.
        const dGeomID capsule = dCreateCapsule(nullptr, 0.5, 2.0);
        dMatrix3 alongX;
        dRFromAxisAndAngle(alongX, 0, 1, 0, M_PI / 2);
        dGeomSetRotation(capsule, alongX);
        dGeomSetPosition(capsule, 1.0, 0, 0);
        SetTransformedGeom(carrier, capsule);
        const dBodyID log = MakeBody(carrier, Vec3(115, groundAt(115) + 3, 55));

        RunFor(4.0f);
        // Each expected height is the distance from the body's origin to the surface: the ball's
        // radius, half the crate's height and the capsule's radius. The capsule's offset runs
        // along its own axis, so it doesn't change that last distance.
        EXPECT_NEAR(HeightAboveSlope(ball, 5.0f, slope), 1.0f, 0.05f);
        EXPECT_NEAR(HeightAboveSlope(crate, 5.0f, slope), 0.5f, 0.05f);
        EXPECT_NEAR(HeightAboveSlope(log, 5.0f, slope), 0.5f, 0.05f);
        // Friction holds the box on the slope; round shapes at rest stay so only on flat ground.
        std::vector<dBodyID> resting = {crate};
        if (slope == 0.0f) {
            resting = {crate, ball, log};
        }
        for (const dBodyID body : resting) {
            const dReal* v = dBodyGetLinearVel(body);
            EXPECT_LT(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 0.05);
        }
        for (const dGeomID geom : {sphere, box, carrier}) {
            dGeomDestroy(geom);
        }
        for (const dBodyID body : {ball, crate, log}) {
            dBodyDestroy(body);
        }
    }
}

// Both bodies move towards the wall at x = 0 from x = 20. At 10 units a second for 3 seconds they
// would cover 30 units and reach about -10 if nothing stopped them.
TEST_F(LevelTerrain, WallsStopASlidingCapsuleButNeverTouchASphere)
{
    m_world->levelDef.fFriction = 0.0f;
    const dGeomID capsule = dCreateCapsule(AwakeSpace(), 0.5, 2.0);
    const dBodyID slider = MakeBody(capsule, Vec3(20, 0.5f, 80));
    const dGeomID sphere = dCreateSphere(AwakeSpace(), 1.0);
    const dBodyID ball = MakeBody(sphere, Vec3(20, 1.0f, 40));
    // Auto-disabling is off so that ODE cannot put a body to sleep and end its run early; zero
    // friction keeps the ground from slowing it.
    for (const dBodyID body : {slider, ball}) {
        dBodySetAutoDisableFlag(body, 0);
        dBodySetLinearVel(body, -10, 0, 0);
    }
    RunFor(3.0f);
    // The capsule's axis lies along z, parallel to the wall, so its centre stops one radius from
    // the inner face.
    EXPECT_GE(dBodyGetPosition(slider)[0], kWallSize + 0.5 - 0.05);
    EXPECT_LT(dBodyGetPosition(ball)[0], 0.0) << "the sphere passed through the wall";
}

// A hull driven hard into a wall may end up with its capsule's axis inside it, where a box gives no
// normal to push it out along; the wall's face still pushes it back into the level.
TEST_F(LevelTerrain, ACapsuleSunkDeeperThanItsRadiusIntoAWallIsPushedBackOut)
{
    m_world->levelDef.fFriction = 0.0f;
    // Carried by a transform on its body as a hull's is, lying along x with its axis 0.8 into the wall.
    const dGeomID carrier = CreateGeomTransform(AwakeSpace());
    const dGeomID capsule = dCreateCapsule(nullptr, 0.5, 4.0);
    dMatrix3 alongX;
    dRFromAxisAndAngle(alongX, 0, 1, 0, M_PI / 2);
    dGeomSetRotation(capsule, alongX);
    SetTransformedGeom(carrier, capsule);
    // The axis reaches 2 units either side of the centre, so its near end lies at kWallSize - 0.8,
    // deeper than the radius of 0.5. The rounded tip is 1.3 units inside.
    const dBodyID hull = MakeBody(carrier, Vec3(kWallSize + 1.2f, 0.5f, 80));
    dBodySetAutoDisableFlag(hull, 0);
    // Contacts correct at most 1 unit a second.
    RunFor(2.0f);
    // Half the axis plus the radius is 2.5, so the centre has to move 1.3 units, which takes 1.3
    // of the 2 seconds at the capped speed. The unchanged z shows that the push ran straight out
    // of the wall.
    EXPECT_GT(dBodyGetPosition(hull)[0], kWallSize + 2.5f - 0.05f) << "its end out of the wall";
    EXPECT_NEAR(dBodyGetPosition(hull)[2], 80.0f, 0.05f);
    dGeomDestroy(carrier);
    dBodyDestroy(hull);
}

}  // namespace
}  // namespace gd
