/*
 * Checks the contacts that a terrain geom, fed by a height callback, gives against other ODE
 * geoms, mostly by comparing them with values worked out by hand. A test typically shapes the
 * ground by replacing the height function in the fixture's field, places geoms, and collides them
 * with the terrain. The terrain gets its heights through a callback that also records which points
 * were asked for, so tests can check the reach of a collision as well as its result. The geoms
 * belong to no space, so the fixture lists them and destroys them itself.
 */
#include "physics/geom_transform.h"
#include "physics/mesh_data_store.h"
#include "physics/ode_session.h"
#include "physics/terrain_geom.h"
#include "physics/tests/physics_test_support.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace gd {
namespace {

// The heights of a test terrain, with the span of the points it was asked for.
struct SHeightField {
    // Flat ground at height 0 by default. A test may replace the function after the terrain
    // exists, because AskField looks it up at each call.
    std::function<dReal(dReal x, dReal z)> height = [](dReal, dReal) { return 0.0; };
    // The span starts inside out, so the first point asked for sets both ends. If nothing is
    // asked, the smallest values stay at plus infinity and would pass a check for being at least
    // 0.
    dReal smallestX = std::numeric_limits<dReal>::infinity();
    dReal largestX = -std::numeric_limits<dReal>::infinity();
    dReal smallestZ = std::numeric_limits<dReal>::infinity();
    dReal largestZ = -std::numeric_limits<dReal>::infinity();
    int asked = 0;
};

// ODE hands back the pointer set with dGeomSetData as data, so the terrain must carry an
// SHeightField before anything collides with it.
dReal AskField(void* data, dReal x, dReal z)
{
    SHeightField& field = *static_cast<SHeightField*>(data);
    field.smallestX = std::min(field.smallestX, x);
    field.largestX = std::max(field.largestX, x);
    field.smallestZ = std::min(field.smallestZ, z);
    field.largestZ = std::max(field.largestZ, z);
    ++field.asked;
    return field.height(x, z);
}

bool IsFinite(const dContactGeom& contact)
{
    // ODE's vectors have a fourth element for padding; only the first three carry a position or a
    // normal.
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(contact.pos[i]) || !std::isfinite(contact.normal[i])) {
            return false;
        }
    }
    return std::isfinite(contact.depth);
}

// A terrain of 4 cells of 10 a side, its heights from a field, with ODE open as a level opens it.
class TerrainCollider : public ::testing::Test {
protected:
    // Cell (1, 1) spans 10 to 20 on x and z. Its diagonal runs from (20, 10) to (10, 20), so a
    // point with x + z below 30 lies over the near triangle and one above 30 over the far
    // triangle.
    static constexpr int kCells = 4;
    static constexpr dReal kNode = 10.0;

    void SetUp() override
    {
        ASSERT_TRUE(OpenOde());
        // The last two arguments are the side length, 40, and the count per side, 4, which make
        // the cells 10 wide.
        m_terrain = dCreateTerrainCallback(nullptr, 0.0, 50.0, kCells * kNode, kCells);
        dGeomSetData(m_terrain, &m_field);
        dGeomTerrainCallbackSetCallback(m_terrain, &AskField);
    }

    void TearDown() override
    {
        // Geoms go before the mesh data, since a trimesh geom refers to data held by m_meshes, and
        // ODE closes last because the calls before it still need it.
        for (const dGeomID geom : m_geoms) {
            dGeomDestroy(geom);
        }
        dGeomDestroy(m_terrain);
        m_meshes.DestroyAll();
        CloseOde();
    }

    // Hands the geom to TearDown for destruction, so a test must not destroy it as well.
    dGeomID Keep(dGeomID geom)
    {
        m_geoms.push_back(geom);
        return geom;
    }
    dGeomID Sphere(dReal radius, dReal x, dReal y, dReal z)
    {
        const dGeomID sphere = Keep(dCreateSphere(nullptr, radius));
        dGeomSetPosition(sphere, x, y, z);
        return sphere;
    }
    dGeomID Box(dReal side, dReal x, dReal y, dReal z)
    {
        const dGeomID box = Keep(dCreateBox(nullptr, side, side, side));
        dGeomSetPosition(box, x, y, z);
        return box;
    }

    // Passes the terrain as the first geom, so normals point from the other geom into the ground:
    // straight down on flat land. Room is the most contacts ODE may write.
    std::vector<dContactGeom> Collide(dGeomID other, int room = 32)
    {
        // Holds at least one element, so the pointer given to ODE is usable even for a room of 0.
        std::vector<dContactGeom> contacts(static_cast<std::size_t>(std::max(room, 1)));
        const int found = dCollide(m_terrain, other, room, contacts.data(), sizeof(dContactGeom));
        contacts.resize(static_cast<std::size_t>(found));
        return contacts;
    }

    SHeightField m_field;
    dGeomID m_terrain = nullptr;
    std::vector<dGeomID> m_geoms;
    CMeshDataStore m_meshes;
};

void ExpectNormal(const dContactGeom& contact, dReal x, dReal y, dReal z)
{
    EXPECT_NEAR(contact.normal[0], x, 1e-9);
    EXPECT_NEAR(contact.normal[1], y, 1e-9);
    EXPECT_NEAR(contact.normal[2], z, 1e-9);
}

TEST_F(TerrainCollider, ASphereOnAFlatCellTouchesTheTriangleUnderIt)
{
    // One sphere over each triangle of cell (1, 1), clear of its edges.
    for (const dReal at : {12.0, 18.0}) {
        SCOPED_TRACE(at);
        // The centre is 0.9 up with radius 1, so the lowest point is at -0.1: that is both the
        // contact's height and, as a depth, 0.1. The sums 24 and 36 put the two spheres on either
        // side of the diagonal at 30.
        const dGeomID sphere = Sphere(1.0, at, 0.9, at);
        const std::vector<dContactGeom> contacts = Collide(sphere);
        ASSERT_EQ(contacts.size(), 1u);
        ExpectNormal(contacts[0], 0, -1, 0);
        EXPECT_NEAR(contacts[0].depth, 0.1, 1e-9);
        EXPECT_NEAR(contacts[0].pos[0], at, 1e-9);
        EXPECT_NEAR(contacts[0].pos[1], -0.1, 1e-9);
        EXPECT_EQ(contacts[0].g1, m_terrain);
        EXPECT_EQ(contacts[0].g2, sphere);
        EXPECT_EQ(contacts[0].side1, -1);
        EXPECT_EQ(contacts[0].side2, -1);
    }
}

// Shows that normals are taken per triangle and not smoothed over the cell.
TEST_F(TerrainCollider, EachTriangleOfACellGivesItsOwnNormal)
{
    // Node (20, 20) raised: cell (1, 1)'s near triangle stays flat, its far one leans.
    m_field.height = [](dReal x, dReal z) { return x == 20.0 && z == 20.0 ? 10.0 : 0.0; };
    // The far triangle has corners (20, 0, 10), (10, 0, 20) and (20, 10, 20), so its plane is y =
    // x + z - 30, which gives 6 at (18, 18). Moving the centre 0.9 along the unit normal leaves a
    // sphere of radius 1 sunk by 0.1.
    const dReal k = 1.0 / std::sqrt(3.0);
    // The far triangle's plane passes through (18, 6, 18) with the up normal (-k, k, -k).
    const dGeomID onSlope = Sphere(1.0, 18.0 - 0.9 * k, 6.0 + 0.9 * k, 18.0 - 0.9 * k);
    const std::vector<dContactGeom> slope = Collide(onSlope);
    ASSERT_EQ(slope.size(), 1u);
    ExpectNormal(slope[0], k, -k, k);
    EXPECT_NEAR(slope[0].depth, 0.1, 1e-9);

    const std::vector<dContactGeom> flat = Collide(Sphere(1.0, 12.0, 0.9, 12.0));
    ASSERT_EQ(flat.size(), 1u);
    ExpectNormal(flat[0], 0, -1, 0);
}

TEST_F(TerrainCollider, AnEdgeThroughAGeomGivesAContactAtItsMiddle)
{
    // The diagonal of cell (1, 1) runs under the sphere's centre, 0.5 into it.
    const std::vector<dContactGeom> contacts = Collide(Sphere(1.0, 15.0, 0.5, 15.0));
    // The order matters below: contacts[0] is taken to be the edge's contact.
    ASSERT_EQ(contacts.size(), 3u) << "the diagonal, then each triangle";
    ExpectNormal(contacts[0], 0, -1, 0);
    EXPECT_NEAR(contacts[0].pos[0], 15.0, 1e-9);
    EXPECT_NEAR(contacts[0].pos[1], 0.0, 1e-9);
    EXPECT_NEAR(contacts[0].pos[2], 15.0, 1e-9);
    EXPECT_NEAR(contacts[0].depth, 0.5, 1e-9);
}

TEST_F(TerrainCollider, AGeomBuriedUnderTheGroundGetsOnePushUpward)
{
    m_field.height = [](dReal, dReal) { return 10.0; };
    // Its box top 2 below the ground, its height 1: the depth is half its height.
    const std::vector<dContactGeom> buried = Collide(Box(1.0, 15.0, 7.5, 15.0));
    ASSERT_EQ(buried.size(), 1u);
    ExpectNormal(buried[0], 0, -1, 0);
    EXPECT_NEAR(buried[0].depth, 0.5, 1e-9);
    EXPECT_NEAR(buried[0].pos[0], 15.0, 1e-9);
    EXPECT_NEAR(buried[0].pos[1], 8.0, 1e-9);
    EXPECT_NEAR(buried[0].pos[2], 15.0, 1e-9);

    const std::vector<dContactGeom> shallow = Collide(Box(1.0, 12.0, 10.3, 12.0));
    ASSERT_FALSE(shallow.empty());
    // The box spans 9.8 to 10.8, so its bottom is 0.2 under the ground at 10. Taken for buried, it
    // would have given half its height, 0.5.
    for (const dContactGeom& contact : shallow) {
        EXPECT_NEAR(contact.depth, 0.2, 1e-9) << "a box reaching above the ground meets the cells";
    }
}

TEST_F(TerrainCollider, ARayMeetsOnlyTheTrianglesAndIsNeverTakenForBuried)
{
    m_field.height = [](dReal, dReal) { return 10.0; };
    const dGeomID down = Keep(dCreateRay(nullptr, 20.0));
    dGeomRaySet(down, 12.0, 15.0, 12.0, 0.0, -1.0, 0.0);
    const std::vector<dContactGeom> hit = Collide(down);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_NEAR(hit[0].pos[1], 10.0, 1e-9);

    // This ray runs from x = 12 to 17 at height 5, wholly below the ground at 10. The box after it
    // sits halfway along the same stretch, so only the kind of geom explains the different result.
    const dGeomID underground = Keep(dCreateRay(nullptr, 5.0));
    dGeomRaySet(underground, 12.0, 5.0, 12.0, 1.0, 0.0, 0.0);
    EXPECT_TRUE(Collide(underground).empty());
    EXPECT_EQ(Collide(Box(1.0, 14.5, 5.0, 12.0)).size(), 1u) << "a box there is buried";

    // Across the diagonal a sphere gets an edge contact; a ray gets the two triangles' only.
    const dGeomID onDiagonal = Keep(dCreateRay(nullptr, 20.0));
    dGeomRaySet(onDiagonal, 15.0, 15.0, 15.0, 0.0, -1.0, 0.0);
    EXPECT_EQ(Collide(onDiagonal).size(), 2u);
}

TEST_F(TerrainCollider, CellsBeyondTheBordersAreNeverVisited)
{
    // Reaching over the near border: the cells off the terrain are clamped away.
    EXPECT_EQ(Collide(Sphere(1.0, 0.5, 0.5, 15.0)).size(), 1u);
    // The sphere reaches x = -0.5, so a cell index of -1 would have asked for a height at x = -10.
    EXPECT_GE(m_field.smallestX, 0.0);
    EXPECT_GE(m_field.smallestZ, 0.0);

    // Over the far corner: heights are asked up to one node beyond the last cell, for the edge
    // normals, and no further.
    Collide(Sphere(1.0, 39.5, 0.5, 39.5));
    // The last cell ends at 40, so the furthest node allowed is at 50. Exact comparison works
    // because the nodes are small whole multiples of 10.
    EXPECT_EQ(m_field.largestX, (kCells + 1) * kNode);
    EXPECT_EQ(m_field.largestZ, (kCells + 1) * kNode);
}

TEST_F(TerrainCollider, OnlySpheresBoxesCapsulesRaysAndTheirTransformsMeetTheTerrain)
{
    // The hull and the cylinder both straddle the ground at height 0, so an empty result comes
    // from their kind and not from their place. The hull is tried in both argument orders.
    const CCollisionMesh mesh = MakeBoxMesh(Vec3(1, 1, 1));
    const dGeomID hull = Keep(dCreateTriMesh(nullptr, m_meshes.Get(mesh, "test"), nullptr, nullptr, nullptr));
    dGeomSetPosition(hull, 15.0, 0.0, 15.0);
    dContactGeom contacts[8];
    EXPECT_EQ(dCollide(m_terrain, hull, 8, contacts, sizeof(dContactGeom)), 0);
    EXPECT_EQ(dCollide(hull, m_terrain, 8, contacts, sizeof(dContactGeom)), 0);
    const dGeomID cylinder = Keep(dCreateCylinder(nullptr, 1.0, 2.0));
    dGeomSetPosition(cylinder, 15.0, 0.0, 15.0);
    EXPECT_EQ(dCollide(m_terrain, cylinder, 8, contacts, sizeof(dContactGeom)), 0);

    // A capsule lying along x, carried 2 units up by a transform: it meets the ground through its geom.
    const dGeomID carrier = Keep(CreateGeomTransform(nullptr));
    const dGeomID capsule = dCreateCapsule(nullptr, 0.5, 4.0);
    dMatrix3 alongX;
    // ODE builds a capsule along z; a quarter turn about y lays it along x.
    dRFromAxisAndAngle(alongX, 0, 1, 0, M_PI / 2);
    dGeomSetRotation(capsule, alongX);
    dGeomSetPosition(capsule, 0, 2.0, 0);
    // From here the capsule's position and rotation are relative to the carrier. The capsule is
    // not passed to Keep; TearDown destroys only the carrier.
    SetTransformedGeom(carrier, capsule);
    // The capsule's axis ends up at -1.6 + 2.0 = 0.4, and with radius 0.5 its underside is at
    // -0.1, hence the depth of 0.1.
    dGeomSetPosition(carrier, 12.0, -1.6, 13.0);
    const int found = dCollide(carrier, m_terrain, 8, contacts, sizeof(dContactGeom));
    ASSERT_GT(found, 0);
    for (int i = 0; i < found; ++i) {
        EXPECT_NEAR(contacts[i].depth, 0.1, 1e-6);
        // The carrier is the first geom here, so the normal points up into it.
        ExpectNormal(contacts[i], 0, 1, 0);  // seen from the capsule
    }
}

TEST_F(TerrainCollider, HeightsThatAreNotFiniteNeverBecomeContacts)
{
    // The largest finite value is included because it passes a finiteness check on the height
    // itself, yet overflows once it is squared for a normal's length.
    const dReal bad[] = {std::numeric_limits<dReal>::quiet_NaN(), std::numeric_limits<dReal>::infinity(),
                         -std::numeric_limits<dReal>::infinity(), std::numeric_limits<dReal>::max()};
    for (const dReal height : bad) {
        SCOPED_TRACE(height);
        m_field.height = [height](dReal x, dReal z) { return x == 20.0 && z == 20.0 ? height : 0.0; };
        // These spheres lie in the cells around the bad node at (20, 20). No contact at all is
        // acceptable there; whatever comes back must be finite with a normal of unit length.
        for (const dReal x : {12.0, 15.0, 18.0, 22.0, 25.0}) {
            for (const dReal z : {15.0, 18.0, 25.0}) {
                for (const dContactGeom& contact : Collide(Sphere(1.5, x, 0.5, z))) {
                    EXPECT_TRUE(IsFinite(contact)) << x << ", " << z;
                    const dReal length =
                        std::sqrt(contact.normal[0] * contact.normal[0] + contact.normal[1] * contact.normal[1] +
                                  contact.normal[2] * contact.normal[2]);
                    EXPECT_NEAR(length, 1.0, 1e-9) << x << ", " << z;
                }
            }
        }
        // Cells away from the bad node are untouched by it.
        EXPECT_EQ(Collide(Sphere(1.0, 32.0, 0.9, 32.0)).size(), 1u);
    }
}

TEST_F(TerrainCollider, RunawayGeomsWithBoxesThatAreNotFiniteMeetNothing)
{
    // Turns a fatal error raised by ODE into an exception, which fails this test instead of ending
    // the whole program.
    const CFatalErrorCatcher fatal;
    const dReal inf = std::numeric_limits<dReal>::infinity();
    const dReal nan = std::numeric_limits<dReal>::quiet_NaN();
    for (const dReal at : {nan, inf, -inf}) {
        SCOPED_TRACE(at);
        m_field.asked = 0;
        EXPECT_TRUE(Collide(Sphere(1.0, at, 0.5, 15.0)).empty());
        EXPECT_TRUE(Collide(Sphere(1.0, 15.0, at, 15.0)).empty()) << "over the cells, lost in height";
        EXPECT_TRUE(Collide(Sphere(1.0, 15.0, 0.5, at)).empty());
        // The geom must be turned away before any height is read, since a cell index made from a
        // value that is not finite has no meaning.
        EXPECT_EQ(m_field.asked, 0);
    }
    EXPECT_TRUE(Collide(Sphere(inf, 15.0, 0.5, 15.0)).empty());
    // A finite box reaching far beyond the grid is cut to it.
    EXPECT_LE(Collide(Box(1e30, 15.0, 0.0, 15.0), 5).size(), 5u);
}

TEST_F(TerrainCollider, ContactsStayWithinTheRoomGiven)
{
    // The box spans 5 to 35 on both axes and so touches many triangles, giving more contacts than
    // the small room used next.
    const dGeomID wide = Box(30.0, 20.0, 0.0, 20.0);
    EXPECT_GT(Collide(wide, 64).size(), 3u);
    EXPECT_EQ(Collide(wide, 3).size(), 3u);
    dContactGeom one[2];
    // Calls the collider directly instead of through dCollide, with a room of 0.
    EXPECT_EQ(dCollideTerrainCallback(m_terrain, wide, 0, one, sizeof(dContactGeom)), 1)
        << "at least one is always given room";
}

TEST_F(TerrainCollider, HeightsAndDepthsComeFromTheCallback)
{
    m_field.height = [](dReal x, dReal z) { return x + 2 * z; };
    EXPECT_EQ(dGeomTerrainCallbackGetHeight(m_terrain, 3.0, 4.0), 11.0);
    // Depth is the ground's height less the point's: 11 - 1 = 10, positive below the ground.
    EXPECT_EQ(dGeomTerrainCallbackPointDepth(m_terrain, 3.0, 1.0, 4.0), 10.0);
}

TEST_F(TerrainCollider, MisuseIsReportedThroughODEsDebugHandler)
{
    const CFatalErrorCatcher fatal;
    // Returns the text that CFatalErrorCatcher throws. The fallback text contains none of the
    // searched phrases, so a misuse that goes unreported fails its expectation.
    auto report = [](const std::function<void()>& misuse) {
        try {
            misuse();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("nothing reported");
    };
    EXPECT_NE(
        report([] { dCreateTerrainCallback(nullptr, 0.0, 10.0, 0.0, 4); }).find("assertion \"vLength > 0\" failed in "),
        std::string::npos);
    EXPECT_NE(report([] { dCreateTerrainCallback(nullptr, 0.0, 10.0, 40.0, 0); }).find("\"nNumNodesPerSide > 0\""),
              std::string::npos);
    const dGeomID sphere = Sphere(1.0, 15.0, 0.5, 15.0);
    dContactGeom contacts[2];
    // A stride of 8 bytes is smaller than a contact, so successive contacts would overlap.
    EXPECT_NE(report([&] { dCollideTerrainCallback(m_terrain, sphere, 1, contacts, 8); }).find("sizeof(dContactGeom)"),
              std::string::npos);
    EXPECT_NE(report([&] { dGeomTerrainCallbackPointDepth(sphere, 0, 0, 0); }).find("argument not a terrain"),
              std::string::npos);
}

}  // namespace
}  // namespace gd
