/*
 * Exercises 2D animation tracks through their public functions, on a fixture scene whose children
 * a binding connects to the keyframe records. Some tests write a track or keyframe to bytes, read
 * it back, or overwrite one word at a known offset and expect the reader to refuse the result.
 * Others move a track by stepping, seeking or adding time, then interpolate, and look at the child
 * objects afterwards. Moving and interpolating are separate calls, and the tests that check a
 * child's position make both, in that order.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/anim2d/animation2d.h"
#include "engine/anim2d/animation2d_ids.h"
#include "engine/anim2d/tests/animation2d_track_fixture.h"
#include "engine/core/chunk.h"
#include "engine/core/matrix_stream.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"

namespace ox::test {

namespace {

class Animation2DTrackTest : public Toolkit2DTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the binding last, because the binding is made from the
        // scene.
        Toolkit2DTest::SetUp();
        ASSERT_EQ(Animation2DOpen(), 1);
        m_scene = MakeFixtureScene();
        MakeFixtureTrack(&m_track);
        ASSERT_NE(Animation2DBindingInitialize(&m_binding, m_scene), nullptr);
    }
    void TearDown() override
    {
        // The callback is set without naming a track, so it would outlast this test's track;
        // clearing it keeps NoteOverflow from being called in later tests.
        Animation2DTrackSetOverflowCallback(nullptr);
        Animation2DTrackRelease(&m_track);
        // The binding refers to the scene's children, so it is released while the scene still
        // exists. The module is closed only once the scene is gone.
        Animation2DBindingRelease(&m_binding);
        Object2DDestroy(m_scene);
        Animation2DClose();
        Toolkit2DTest::TearDown();
    }
    Object2D* Child(std::int32_t i) const { return Object2DGetChild(m_scene, i); }

    // The members start out zeroed because GoogleTest runs TearDown even after a failed assertion
    // in SetUp, when some of them may not have been set yet.
    Object2D* m_scene = nullptr;
    Animation2DTrack m_track{};
    Animation2DBinding m_binding{};
};

Bytes WriteTrack(const Animation2DTrack* track)
{
    return WriteBytes([&](Stream* stream) { return Animation2DTrackStreamWrite(track, stream) != nullptr; });
}

// Reads a track chunk's bytes; true when the track was read.
bool ReadTrack(const Bytes& bytes, Animation2DTrack* track)
{
    return ReadBytes(bytes, [&](Stream* stream) {
        std::uint32_t size = 0;
        // The search must come first: it moves the stream to the chunk's body and supplies the
        // size that the reader needs. If no chunk is found, the reader is not called and the track
        // stays as the caller initialised it.
        return StreamFindChunk(stream, kChunkAnimation2DTrack, &size, nullptr) != 0 &&
               Animation2DTrackStreamRead(track, stream, size) != nullptr;
    });
}

// Reads a keyframe chunk's bytes through the keyframe body reader; null when it refused them.
Animation2DKeyframe* ReadKeyframe(const Bytes& bytes)
{
    // The callback can only answer true or false, so the keyframe leaves through this captured
    // variable. The caller owns a non-null result and must destroy it.
    Animation2DKeyframe* keyframe = nullptr;
    ReadBytes(bytes, [&](Stream* stream) {
        std::uint32_t size = 0;
        if (StreamFindChunk(stream, kChunkAnimation2DKeyframe, &size, nullptr) != 0) {
            keyframe = Animation2DKeyframeStreamRead(stream, size);
        }
        return keyframe != nullptr;
    });
    return keyframe;
}

void PutInt32(Bytes* bytes, std::size_t at, std::int32_t value)
{
    // Copying the bytes works at offsets that are not aligned for an integer, and it also
    // overwrites float fields with a given bit pattern. The offset is not checked, so four bytes
    // must exist from `at` on.
    std::memcpy(bytes->data() + at, &value, 4);
}

// The callback is a plain function pointer without user data, so it records what it saw in
// globals. A test that counts calls must reset the counter first.
float overflowSeen = 0.0f;
std::int32_t overflowCalls = 0;

void NoteOverflow(Animation2DTrack*, Animation2DBinding*, float overflow)
{
    overflowSeen = overflow;
    ++overflowCalls;
}

// The track chunk: header 12, count 4, then time 4 and the first keyframe chunk's header 12, then its
// body: mark, id, record count, then the first record's part flags and child index.
constexpr std::size_t kKeyframeCountAt = 12;
constexpr std::size_t kFirstTimeAt = 16;
// With the sizes above this is byte 40, which puts the first record's part flags at byte 44. A
// change to the track or keyframe layout must be carried over here, or the tests would damage the
// wrong field.
constexpr std::size_t kRecordCountAt = 16 + 4 + 12 + 8;
constexpr std::size_t kFirstPartsAt = kRecordCountAt + 4;

}  // namespace

TEST_F(Animation2DTrackTest, WrittenTrackReadsBackAndRewritesByteIdentically)
{
    const Bytes bytes = WriteTrack(&m_track);
    ASSERT_FALSE(bytes.empty());
    // The track's own stream size leaves out the chunk header, so the header is added here.
    EXPECT_EQ(bytes.size(), kChunkHeaderSize + Animation2DTrackStreamGetSize(&m_track));
    Animation2DTrack read;
    Animation2DTrackInitialize(&read);
    ASSERT_TRUE(ReadTrack(bytes, &read));
    ASSERT_EQ(Animation2DTrackGetKeyframeCount(&read), kFixtureKeyframes);
    EXPECT_EQ(Animation2DTrackGetKeyframe(&read, 2)->id, 102);
    EXPECT_EQ(Animation2DTrackGetEndTime(&read), 2.0f);
    EXPECT_TRUE(Animation2DTrackFitsBinding(&read, &m_binding));
    // Comparing the rewritten bytes covers every stored field at once, including those not checked
    // by name above.
    EXPECT_EQ(WriteTrack(&read), bytes);
    Animation2DTrackRelease(&read);
}

TEST_F(Animation2DTrackTest, CloneIsARewoundTrackOfItsOwnWithTheSameKeyframes)
{
    Animation2DTrackSetInterpolate(&m_track, 1);
    Animation2DTrackSetSpeed(&m_track, 2.0f);
    // Moves the source off its start, so that the index checks below can tell a rewound clone from
    // one that copied the position. The interpolate flag and the speed, in contrast, are carried
    // over.
    Animation2DTrackStep(&m_track, &m_binding, 2);
    Animation2DTrack* clone = Animation2DTrackClone(&m_track);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(WriteTrack(clone), WriteTrack(&m_track));
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(clone), -1);
    EXPECT_EQ(Animation2DTrackGetNextIndex(clone), 0);
    EXPECT_EQ(Animation2DTrackGetInterpolate(clone), 1);
    EXPECT_EQ(Animation2DTrackGetSpeed(clone), 2.0f);
    // The clone owns its keyframes: it still plays once the source is gone.
    Animation2DTrackRelease(&m_track);
    ASSERT_NE(Animation2DTrackSetTime(clone, &m_binding, 1.0f), nullptr);
    ASSERT_NE(Animation2DTrackInterpolate(clone, &m_binding), nullptr);
    EXPECT_EQ(Object2DGetLocalMatrix(Child(0))->pos.x, 10.0f);
    Animation2DTrackDestroy(clone);
    EXPECT_EQ(Animation2DTrackClone(nullptr), nullptr);
}

TEST_F(Animation2DTrackTest, KeyframeChunksReadBackAloneAndLyingOnesAreRefused)
{
    Animation2DKeyframe* keyframe = MakeFixtureKeyframe(2);
    const Bytes bytes =
        WriteBytes([&](Stream* stream) { return Animation2DKeyframeStreamWrite(keyframe, stream) != nullptr; });
    // The bytes are complete by now, so the reading below cannot depend on the source keyframe.
    Animation2DKeyframeDestroy(keyframe);
    Animation2DKeyframe* read = ReadKeyframe(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->id, 102);
    EXPECT_EQ(read->count, kFixtureChildren);
    EXPECT_EQ(read->records[0].matrix.pos.x, 20.0f);
    EXPECT_EQ(WriteBytes([&](Stream* stream) { return Animation2DKeyframeStreamWrite(read, stream) != nullptr; }),
              bytes);
    Animation2DKeyframeDestroy(read);

    // The body: mark, id, record count, then the first record's part flags.
    struct Case {
        const char* name;
        std::size_t at;
        std::int32_t value;
    };
    // Each offset counts from the start of the chunk, header included. The last case overwrites
    // the header's size field at byte 4 with the length of the whole chunk, which claims one
    // header more than the bytes that follow.
    const Case cases[] = {
        {"wrong mark", kChunkHeaderSize, 2},
        {"record count past the chunk", kChunkHeaderSize + 8, 0x08000000},
        {"negative record count", kChunkHeaderSize + 8, -1},
        {"unknown record part", kChunkHeaderSize + 12, 0x40},
        {"chunk longer than the bytes", 4, static_cast<std::int32_t>(bytes.size())},
    };
    for (const Case& c : cases) {
        // Starts from the good bytes each time, so a refusal can only come from the one word
        // changed in this case.
        Bytes lying = bytes;
        PutInt32(&lying, c.at, c.value);
        EXPECT_EQ(ReadKeyframe(lying), nullptr) << c.name;
        TakeError();
    }
}

TEST_F(Animation2DTrackTest, ACreatedBindingHoldsTheChildrenAndPlaysATrack)
{
    Animation2DBinding* binding = Animation2DBindingCreate(m_scene);
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->count, kFixtureChildren);
    for (std::int32_t i = 0; i < kFixtureChildren; ++i) {
        // The binding keeps the scene's own child pointers in child order; this order is what lets
        // a record name its object by index.
        EXPECT_EQ(binding->children[i], Child(i)) << i;
        EXPECT_EQ(binding->states[i].object, Child(i)) << i;
        EXPECT_EQ(binding->states[i].pending, 0) << i;
    }
    ASSERT_NE(Animation2DTrackSetTime(&m_track, binding, 1.0f), nullptr);
    ASSERT_NE(Animation2DTrackInterpolate(&m_track, binding), nullptr);
    EXPECT_EQ(Object2DGetLocalMatrix(Child(0))->pos.x, 10.0f);
    Animation2DBindingDestroy(binding);
    EXPECT_EQ(Animation2DBindingCreate(nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
}

TEST_F(Animation2DTrackTest, SeekingClampsAndReportsOverflow)
{
    Animation2DTrackSetOverflowCallback(&NoteOverflow);
    overflowCalls = 0;
    Animation2DTrackRewind(&m_track, &m_binding);
    // Index -1 with next index 0 means that the track stands before its first keyframe.
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_track), -1);
    EXPECT_EQ(Animation2DTrackGetNextIndex(&m_track), 0);
    Animation2DTrackSetSpeed(&m_track, 2.0f);
    // The time is held at the end, 2.0, and the excess is reported divided by the speed: (5.0 -
    // 2.0) / 2.0 = 1.5. Below zero the same rule gives -1.0 / 2.0 = -0.5.
    Animation2DTrackSetTime(&m_track, &m_binding, 5.0f);
    EXPECT_EQ(Animation2DTrackGetTime(&m_track), 2.0f);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_track), 2);
    // At the end the next index equals the keyframe count, so it must not be used to fetch a
    // keyframe.
    EXPECT_EQ(Animation2DTrackGetNextIndex(&m_track), kFixtureKeyframes);
    EXPECT_EQ(overflowCalls, 1);
    EXPECT_EQ(overflowSeen, 1.5f);
    Animation2DTrackSetTime(&m_track, &m_binding, -1.0f);
    EXPECT_EQ(Animation2DTrackGetTime(&m_track), 0.0f);
    EXPECT_EQ(overflowSeen, -0.5f);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_track), 0);
    // Stepping past either end stops there.
    Animation2DTrackStep(&m_track, &m_binding, 10);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_track), 2);
    EXPECT_EQ(Animation2DTrackGetNextIndex(&m_track), kFixtureKeyframes);
    // Stepping back too far ends before the first keyframe, at -1, whereas seeking to a negative
    // time above ended on keyframe 0.
    Animation2DTrackStep(&m_track, &m_binding, -10);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_track), -1);
    EXPECT_EQ(Animation2DTrackGetNextIndex(&m_track), 0);
    Animation2DTrackGoToKeyframe(&m_track, &m_binding, 1);
    EXPECT_EQ(Animation2DTrackGetCurrentIndex(&m_track), 1);
    EXPECT_EQ(Animation2DTrackGetTime(&m_track), 1.0f);
}

TEST_F(Animation2DTrackTest, InterpolationBlendsTowardTheNextKeyframe)
{
    struct Case {
        bool interpolate;
        float time;
        float x;           // child 0
        float multiplier;  // child 1
    };
    // Time 1.25 lies a quarter of the way from keyframe 1 to keyframe 2, so x is 10 + 0.25 * (20 -
    // 10) = 12.5 and the multiplier is 0.75 + 0.25 * (0.5 - 0.75) = 0.6875. Without interpolation,
    // or exactly on a keyframe, the current keyframe's values show unchanged.
    const Case cases[] = {
        {true, 1.25f, 12.5f, 0.6875f},
        {false, 1.25f, 10.0f, 0.75f},
        {true, 1.0f, 10.0f, 0.75f},
    };
    for (const Case& c : cases) {
        Animation2DTrackSetInterpolate(&m_track, c.interpolate ? 1 : 0);
        // Rewinding gives each case the same starting point, so it does not depend on where the
        // previous one left the track.
        Animation2DTrackRewind(&m_track, &m_binding);
        Animation2DTrackSetTime(&m_track, &m_binding, c.time);
        ASSERT_NE(Animation2DTrackInterpolate(&m_track, &m_binding), nullptr);
        EXPECT_FLOAT_EQ(Child(0)->local.pos.x, c.x) << c.interpolate << " " << c.time;
        EXPECT_FLOAT_EQ(Object2DGetColourMultiplier(Child(1)).a, c.multiplier) << c.interpolate << " " << c.time;
        EXPECT_TRUE(Object2DIsVisible(Child(2)));
        EXPECT_EQ(Object2DGetDepth(Child(2)), 1);
        EXPECT_TRUE(m_scene->scene.resort);
    }
}

TEST_F(Animation2DTrackTest, PlayedAFrameAtATimeTheBlendMovesAndFadesOnEveryFrameByEqualSteps)
{
    // Keyframes 0 and 1, a second apart: child 0 goes from x = 0 to 10, child 1 fades from 1 to 0.75.
    Animation2DTrack track;
    Animation2DTrackInitialize(&track);
    // The track takes over the keyframes it is given; the release at the end of the test disposes
    // of them.
    Animation2DTrackAddKeyframe(&track, MakeFixtureKeyframe(0), 0.0f);
    Animation2DTrackAddKeyframe(&track, MakeFixtureKeyframe(1), 1.0f);
    Animation2DTrackSetInterpolate(&track, 1);
    Animation2DTrackRewind(&track, &m_binding);
    // One step from the rewound state lands on keyframe 0, which gives the loop its starting
    // values.
    Animation2DTrackStep(&track, &m_binding, 1);
    ASSERT_NE(Animation2DTrackInterpolate(&track, &m_binding), nullptr);
    constexpr float kFrame = 1.0f / 60.0f;
    float x = Child(0)->local.pos.x;
    float fade = Object2DGetColourMultiplier(Child(1)).a;
    // The last frame is at 59/60 of a second, so the track stays short of keyframe 1 and every
    // frame is a true blend.
    for (int frame = 1; frame < 60; ++frame) {
        Animation2DTrackAddTime(&track, &m_binding, kFrame);
        ASSERT_NE(Animation2DTrackInterpolate(&track, &m_binding), nullptr);
        const float t = Animation2DTrackGetTime(&track);
        // One frame should move x by 10 / 60, about 0.167, and change the fade by -0.25 / 60,
        // about -0.0042. Checking the difference catches a blend that stalls or jumps, while the
        // next check, against the track's time, catches slow drift.
        EXPECT_NEAR(Child(0)->local.pos.x - x, 10.0f * kFrame, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(Child(0)->local.pos.x, 10.0f * t, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(Object2DGetColourMultiplier(Child(1)).a - fade, -0.25f * kFrame, 1e-4f) << "frame " << frame;
        x = Child(0)->local.pos.x;
        fade = Object2DGetColourMultiplier(Child(1)).a;
    }
    Animation2DTrackRelease(&track);
}

TEST_F(Animation2DTrackTest, KeyframesOfEqualTimeShowTheCurrentOne)
{
    Animation2DTrack same;
    Animation2DTrackInitialize(&same);
    Animation2DTrackAddKeyframe(&same, MakeFixtureKeyframe(0), 1.0f);
    Animation2DTrackAddKeyframe(&same, MakeFixtureKeyframe(2), 1.0f);
    Animation2DTrackSetInterpolate(&same, 1);
    Animation2DTrackRewind(&same, &m_binding);
    Animation2DTrackStep(&same, &m_binding, 1);
    // Both keyframes are at 1.0, so a blend weight of elapsed time over the interval would be 0 /
    // 0, which is NaN. The current keyframe, with x = 0, has to show instead.
    ASSERT_NE(Animation2DTrackInterpolate(&same, &m_binding), nullptr);
    EXPECT_EQ(Child(0)->local.pos.x, 0.0f);
    EXPECT_FALSE(std::isnan(Object2DGetColourMultiplier(Child(1)).a));
    Animation2DTrackRelease(&same);
}

TEST_F(Animation2DTrackTest, TrackWithoutKeyframesCannotInterpolate)
{
    Animation2DTrack empty;
    Animation2DTrackInitialize(&empty);
    EXPECT_EQ(Animation2DTrackInterpolate(&empty, &m_binding), nullptr);
}

TEST_F(Animation2DTrackTest, AnyNonZeroVisibleWordShowsOnlyAfterReading)
{
    Bytes bytes = WriteTrack(&m_track);
    // The visibility record of keyframe 0: its visible word follows the record header.
    const Animation2DKeyframe* first = Animation2DTrackGetKeyframe(&m_track, 0);
    // Records differ in length by the part they carry, so the third one is found by adding up the
    // two before it. The 8 in each sum is the record's part flags and child index, 4 bytes each.
    const std::size_t matrixRecord = 8 + kChunkHeaderSize + MatrixStreamGetSize(&first->records[0].matrix);
    const std::size_t colourRecord = 8 + 16 + 16;
    const std::size_t at = kFirstPartsAt + matrixRecord + colourRecord;
    // Writes 7 rather than 1, to show that the reader turns any non-zero word into exactly 1.
    PutInt32(&bytes, at + 8, 7);
    Animation2DTrack read;
    Animation2DTrackInitialize(&read);
    ASSERT_TRUE(ReadTrack(bytes, &read));
    EXPECT_EQ(Animation2DTrackGetKeyframe(&read, 0)->records[2].visible, 1);
    Animation2DTrackRelease(&read);
}

TEST_F(Animation2DTrackTest, TracksThatLieAreRefused)
{
    struct Case {
        const char* name;
        std::size_t at;
        std::int32_t value;
    };
    std::int32_t nan;
    const float quietNan = std::numeric_limits<float>::quiet_NaN();
    // Carries the NaN as its bit pattern, so that a float field can be damaged through the same
    // integer table as the others.
    std::memcpy(&nan, &quietNan, 4);
    const Case cases[] = {
        {"keyframe count past the chunk", kKeyframeCountAt, 0x10000000},
        {"negative keyframe count", kKeyframeCountAt, -1},
        {"non-finite time", kFirstTimeAt, nan},
        {"record count past the chunk", kRecordCountAt, 0x08000000},
        {"unknown record part", kFirstPartsAt, 0x21},
    };
    const Bytes good = WriteTrack(&m_track);
    for (const Case& c : cases) {
        Bytes bytes = good;
        PutInt32(&bytes, c.at, c.value);
        Animation2DTrack read;
        Animation2DTrackInitialize(&read);
        EXPECT_FALSE(ReadTrack(bytes, &read)) << c.name;
        // A refused read must not leave keyframes behind, even when the fault lies inside a
        // keyframe and the track's count was good.
        EXPECT_EQ(Animation2DTrackGetKeyframeCount(&read), 0) << c.name;
        TakeError();
    }
}

TEST_F(Animation2DTrackTest, RecordsNamingMissingChildrenDoNotFitAndAreNotLoaded)
{
    // This scene has two children, but the fixture's records also name child 2, so the track does
    // not fit.
    Animation2DBinding small{};
    Object2D* two = Scene2DCreate();
    Scene2DAddShape(two);
    Scene2DAddShape(two);
    Animation2DBindingInitialize(&small, two);
    EXPECT_FALSE(Animation2DTrackFitsBinding(&m_track, &small));
    Animation2DTrackRewind(&m_track, &small);
    Animation2DTrackStep(&m_track, &small, 3);
    // A failed fit does not stop playback: three steps from the rewound state reach keyframe 2,
    // and child 0, which does exist, still gets its x of 20.
    EXPECT_NE(Animation2DTrackInterpolate(&m_track, &small), nullptr);
    EXPECT_EQ(Object2DGetChild(two, 0)->local.pos.x, 20.0f);
    Animation2DBindingRelease(&small);
    Object2DDestroy(two);
}

}  // namespace ox::test
