/*
 * Checks the segments a decal strip lays, by reading back the matrices in its particle batch
 * instead of drawing a picture. Each test builds a strip from a built-in definition with the
 * texture name removed, adds segments from a point and a velocity, and compares the stored
 * positions and axes. AddSegment also moves the caller's point, so the tests follow that value
 * along with the batch.
 */
#include "presentation/effects/decal_strip.h"

#include "engine/world/particle_batch.h"
#include "engine/world/world_membership.h"
#include "presentation/tests/model_test_fixture.h"

#include <cstring>
#include <limits>

namespace gd {
namespace {

using DecalStripTest = ModelTest;

// The strips' own definitions without their textures.
SDecalInfo Untextured(const SDecalInfo& info)
{
    SDecalInfo copy = info;
    copy.textureName.clear();
    return copy;
}

// Copies one segment's matrix out of the locked batch. Index 0 is the oldest segment still held,
// and the copy stays valid after the unlock.
ox::Matrix DrawnSegment(const CDecalStrip& strip, int index)
{
    ox::ParticleChannel out{};
    EXPECT_EQ(ox::ParticleBatchLock(strip.GetAtomic(), &out, ox::kParticleMatrix, 0), 1);
    ox::Matrix matrix;
    // Steps by the channel's stride, which need not equal the size of a matrix.
    std::memcpy(&matrix, static_cast<std::uint8_t*>(out.data) + index * out.stride, sizeof matrix);
    ox::ParticleBatchUnlock(strip.GetAtomic());
    return matrix;
}

TEST_F(DecalStripTest, AFullStripDropsItsOldestSegmentForEachNewOne)
{
    for (const SDecalInfo* definition : {&ScorchDecal(), &CraterDecal()}) {
        SCOPED_TRACE(definition->textureName);
        const SDecalInfo info = Untextured(*definition);
        CDecalStrip strip(info);
        // Constructing the strip is enough to put its atomic in the fixture's world.
        EXPECT_EQ(ox::AtomicGetWorld(strip.GetAtomic()), m_world);
        Vec3 point;
        const Vec3 velocity(100.0f, 0.0f, 0.0f);
        for (int i = 0; i < info.segments + 5; ++i) {
            strip.AddSegment(point, velocity);
        }
        EXPECT_FLOAT_EQ(point.x, (info.segments + 5) * 1.5f) << "the caller's point advances";
        ASSERT_EQ(ox::ParticleBatchOf(strip.GetAtomic())->count, info.segments);
        // Each segment lies at the point after its advance, so the first is at 1.5. With five
        // dropped, the sixth leads the batch at 6 * 1.5 = 9.
        EXPECT_NEAR(DrawnSegment(strip, 0).pos.x, 6 * 1.5f, 1e-3f) << "the five oldest were dropped";
        EXPECT_NEAR(DrawnSegment(strip, info.segments - 1).pos.x, point.x, 1e-3f);
    }
}

TEST_F(DecalStripTest, ASegmentLiesAcrossItsTravelAndFlatWhenTravelIsStraightUpOrDown)
{
    struct Case {
        Vec3 velocity;
        // Expected right axis. For level travel it is world up crossed with the direction, times
        // 4: travel along +x gives (0, 0, -4).
        Vec3 across;
        // Expected at axis. Despite the name it points straight down for level travel.
        Vec3 along;
    };
    // Vertical travel has no cross product with world up, hence the fixed axes. Speeds 1.05 and 2
    // show that the axes keep length 4 whatever the speed.
    const Case cases[] = {
        {Vec3(0, 1, 0), Vec3(4, 0, 0), Vec3(0, 0, 4)},  {Vec3(0, 1.05f, 0), Vec3(4, 0, 0), Vec3(0, 0, 4)},
        {Vec3(0, -1, 0), Vec3(4, 0, 0), Vec3(0, 0, 4)}, {Vec3(1, 0, 0), Vec3(0, 0, -4), Vec3(0, -4, 0)},
        {Vec3(0, 0, 2), Vec3(4, 0, 0), Vec3(0, -4, 0)},
    };
    const SDecalInfo info = Untextured(ScorchDecal());
    for (const Case& c : cases) {
        CDecalStrip strip(info);
        Vec3 point(10, 0, 10);
        strip.AddSegment(point, c.velocity);
        const ox::Matrix m = DrawnSegment(strip, 0);
        EXPECT_NEAR(m.right.x, c.across.x, 1e-2f) << c.velocity.x << c.velocity.y << c.velocity.z;
        EXPECT_NEAR(m.right.y, c.across.y, 1e-2f);
        EXPECT_NEAR(m.right.z, c.across.z, 1e-2f);
        EXPECT_NEAR(m.at.x, c.along.x, 1e-2f);
        EXPECT_NEAR(m.at.y, c.along.y, 1e-2f);
        EXPECT_NEAR(m.at.z, c.along.z, 1e-2f);
    }
}

TEST_F(DecalStripTest, APointOrVelocityNotFiniteLaysNothing)
{
    const SDecalInfo info = Untextured(CraterDecal());
    CDecalStrip strip(info);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    Vec3 point;
    strip.AddSegment(point, Vec3(kNaN, 0, 0));
    // A named variable, since AddSegment takes the point by reference in order to advance it.
    Vec3 lost(std::numeric_limits<float>::infinity(), 0, 0);
    strip.AddSegment(lost, Vec3(1, 0, 0));
    EXPECT_TRUE(strip.GetSegments().empty());
    EXPECT_EQ(ox::ParticleBatchOf(strip.GetAtomic())->count, 0);
    // The rejected velocity must not advance the point, or NaN would spread to later segments.
    EXPECT_EQ(point.x, 0.0f);
}

TEST_F(DecalStripTest, TheFrameMatrixMovesTheSegmentsItLays)
{
    const SDecalInfo info = Untextured(ScorchDecal());
    CDecalStrip strip(info);
    ox::Matrix frame{};
    // The matrix starts as all zeros, so the three unit axes are set by hand to make a pure
    // translation.
    frame.right.x = 1.0f;
    frame.up.y = 1.0f;
    frame.at.z = 1.0f;
    frame.pos = ox::Vector3{100.0f, 0.0f, 0.0f};
    Vec3 point;
    strip.AddSegment(point, Vec3(10, 0, 0), frame);
    // The point advances in the strip's own space, from 0 to 0.3; the frame's 100 is added just to
    // the drawn segment, giving 100.3.
    EXPECT_NEAR(point.x, 0.3f, 1e-6f);
    EXPECT_NEAR(DrawnSegment(strip, 0).pos.x, 100.3f, 1e-3f);
    frame.pos = ox::Vector3{0.0f, 0.0f, 50.0f};
    // Applies to a segment already laid: its z goes from 0 to 50 without another AddSegment.
    strip.Transform(frame);
    EXPECT_NEAR(DrawnSegment(strip, 0).pos.z, 50.0f, 1e-3f);
    strip.Render();
}

}  // namespace
}  // namespace gd
