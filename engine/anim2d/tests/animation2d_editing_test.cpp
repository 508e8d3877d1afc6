// The editing forms: an expanded or compacted animation plays as it did, and compacting after
// expanding gives back the file it was read from.

#include "engine/anim2d/tests/animation2d_player_fixture.h"

namespace ox::test {

namespace {

// Held by value, so what one animation shows can be compared after another has been played.
struct ObjectState {
    Vector3 position;
    Brush2DColour multiplier;
    int visible;
    std::int32_t depth;
};

// What playing shows of the objects every sub-animation animates.
std::vector<ObjectState> Shown(const Animation2D* animation)
{
    // The list runs by sub-animation, then by child, so equal indexes in two lists mean the same
    // child as long as both animations have the same structure.
    std::vector<ObjectState> shown;
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        const Object2D* object = Animation2DSubAnimationObject(animation, i);
        for (std::int32_t c = 0; c < Object2DGetChildCount(object); ++c) {
            const Object2D* child = Object2DGetChild(object, c);
            shown.push_back(ObjectState{Object2DGetLocalMatrix(child)->pos, Object2DGetColourMultiplier(child),
                                        Object2DIsVisible(child), Object2DGetDepth(child)});
        }
    }
    return shown;
}

// Compares the x of the position and the alpha of the multiplier, not the other components. The
// size is asserted first because the loop indexes both lists; that assertion leaves only this
// function, not the test that called it.
void ExpectSameShown(const std::vector<ObjectState>& shown, const std::vector<ObjectState>& expected)
{
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FLOAT_EQ(shown[i].position.x, expected[i].position.x) << i;
        EXPECT_FLOAT_EQ(shown[i].multiplier.a, expected[i].multiplier.a) << i;
        EXPECT_EQ(shown[i].visible, expected[i].visible) << i;
        EXPECT_EQ(shown[i].depth, expected[i].depth) << i;
    }
}

// Adding time comes before the update, and both must succeed for the step to count. A failed
// assertion returns from here while the calling test goes on.
void Play(Animation2D* animation, float dt)
{
    ASSERT_NE(Animation2DAddTime(animation, dt), nullptr);
    ASSERT_NE(Animation2DUpdate(animation), nullptr);
}

}  // namespace

// Two animations are read from the same bytes and given the same time steps; only one is expanded
// and compacted, so the other shows what playing should give at each step.
TEST_F(Animation2DPlayerTest, ExpandedAndCompactedAnimationsPlayAsBeforeAndRewriteTheirFile)
{
    const Bytes bytes = Write(m_animation);
    Animation2D* edited = Read(bytes);
    Animation2D* plain = Read(bytes);
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(plain, nullptr);
    for (Animation2D* animation : {edited, plain}) {
        for (std::int32_t i = 0; i < animation->subCount; ++i) {
            // With blending on, the objects also move between keyframes, so a difference in the
            // work states would show at times that fall on no keyframe.
            Animation2DTrackSetInterpolate(&animation->subs[i].track, 1);
        }
        // Both are already 0.3 into playing when one is expanded, which tests the change of form
        // in the middle of playing and not just at the start.
        Play(animation, 0.3f);
    }

    ASSERT_EQ(Animation2DExpand(edited), edited);
    EXPECT_NE(edited->flags & kAnimation2DExpanded, 0u);
    EXPECT_NE(edited->scene->flags & kObject2DSeparateChildren, 0u);
    for (std::int32_t i = 0; i < edited->subCount; ++i) {
        const Animation2DSubAnimation& sub = edited->subs[i];
        EXPECT_NE(sub.track.flags & kAnimation2DTrackEditable, 0u) << i;
        for (std::int32_t k = 0; k < sub.track.count; ++k) {
            const Animation2DKeyframe* keyframe = sub.track.entries[k].keyframe;
            EXPECT_EQ(keyframe->form, kAnimation2DKeyframeExpanded) << i << " " << k;
            ASSERT_EQ(keyframe->count, sub.binding.count) << i << " " << k;
            for (std::int32_t c = 0; c < keyframe->count; ++c) {
                // In the expanded form the position in the array is the child index, so record 0
                // names child 0, record 1 child 1, and so on.
                EXPECT_EQ(keyframe->records[c].child, c);
            }
        }
    }
    // Uneven steps: with the first 0.3, the time added comes to 0.6, 1.05 and 1.65.
    for (const float dt : {0.3f, 0.45f, 0.6f}) {
        Play(edited, dt);
        Play(plain, dt);
        ExpectSameShown(Shown(edited), Shown(plain));
    }

    ASSERT_EQ(Animation2DCompact(edited), edited);
    EXPECT_EQ(edited->flags & kAnimation2DExpanded, 0u);
    EXPECT_EQ(edited->scene->flags & kObject2DSeparateChildren, 0u);
    EXPECT_EQ(edited->subs[1].track.entries[0].keyframe->form, kAnimation2DKeyframeCompact);
    // Playing goes on from where the expanded form stopped, to 1.85 and then 2.35 of added time,
    // so compacting must keep the playing state too.
    for (const float dt : {0.2f, 0.5f}) {
        Play(edited, dt);
        Play(plain, dt);
        ExpectSameShown(Shown(edited), Shown(plain));
    }
    // The fixture's keyframes list each child once, in child order: the compact form is the file's.
    Animation2D* fresh = Read(bytes);
    ASSERT_NE(fresh, nullptr);
    // This one is never played, so the bytes compared come from the change of form alone.
    ASSERT_EQ(Animation2DCompact(Animation2DExpand(fresh)), fresh);
    EXPECT_EQ(Write(fresh), bytes);
    for (Animation2D* animation : {fresh, edited, plain}) {
        Animation2DDestroy(animation);
    }
}

// Two records for child 1 and one for child 5 are expanded over three children. Child 1 ends up
// with both parts, 0x1 | 0x8 = 0x9, children 0 and 2 get empty records, and child 5 is dropped.
// Compacting then leaves the one record of child 1.
TEST_F(Animation2DPlayerTest, ExpandingMergesAChildsRecordsAndCompactingDropsEmptyOnes)
{
    Animation2DKeyframe* keyframe = Animation2DKeyframeCreate(7);
    Animation2DKeyframeRecord move{};
    move.parts = kAnimation2DPartMatrix;
    move.child = 1;
    move.matrix.pos = Vector3{4.0f, 0.0f, 0.0f};
    Animation2DKeyframeRecord show{};
    show.parts = kAnimation2DPartVisibility;
    show.child = 1;
    show.visible = 1;
    show.depth = 9;
    // Copied from a valid record, so only its child index, 5 where the indexes run from 0 to 2,
    // can be the reason it is dropped.
    Animation2DKeyframeRecord stray = show;
    stray.child = 5;
    for (const Animation2DKeyframeRecord* record : {&move, &show, &stray}) {
        Animation2DKeyframeAddRecord(keyframe, record);
    }
    ASSERT_EQ(Animation2DKeyframeExpand(keyframe, 3), keyframe);
    ASSERT_EQ(keyframe->count, 3);
    EXPECT_EQ(keyframe->records[0].parts, 0u);
    EXPECT_EQ(keyframe->records[1].parts, kAnimation2DPartMatrix | kAnimation2DPartVisibility);
    EXPECT_EQ(keyframe->records[1].matrix.pos.x, 4.0f);
    EXPECT_EQ(keyframe->records[1].depth, 9);
    // Records 0 and 2 have no parts and go, so the merged record moves from index 1 to index 0 and
    // must still name child 1.
    ASSERT_EQ(Animation2DKeyframeCompact(keyframe), keyframe);
    ASSERT_EQ(keyframe->count, 1);
    EXPECT_EQ(keyframe->records[0].child, 1);
    EXPECT_EQ(keyframe->form, kAnimation2DKeyframeCompact);
    Animation2DKeyframeDestroy(keyframe);
}

TEST_F(Animation2DPlayerTest, FrameEntriesCreatedByFrameLabelNameOutliveTheirCopiesInASubAnimation)
{
    Animation2DFrameEntry* entry = Animation2DFrameEntryCreate(m_animation, "frSecond", 7, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->label, kSecondFrameLabel);
    EXPECT_EQ(entry->word, 7);
    EXPECT_EQ(entry->messageList, 0);
    // Starts at -1 so that the 0 expected below can only come from the call.
    std::int32_t index = -1;
    ASSERT_NE(Animation2DFrameEntryAddButton(entry, 0, &index), nullptr);
    EXPECT_EQ(index, 0);

    Animation2DTrack track;
    MakeFixtureTrack(&track);
    // All three are member-by-member copies of one entry, with the same label and button.
    const Animation2DFrameEntry entries[3] = {*entry, *entry, *entry};
    std::int32_t sub = -1;
    ASSERT_NE(Animation2DAddSubAnimation(m_animation, 0, 0, &track, entries, 3, &sub), nullptr);
    Animation2DTrackRelease(&track);
    // The source track and entry are gone before the checks, so these read what the sub-animation
    // holds for itself.
    Animation2DFrameEntryDestroy(entry);
    const Animation2DFrameTable& frames = m_animation->subs[sub].frames;
    ASSERT_EQ(frames.count, 3);
    EXPECT_EQ(frames.entries[2].label, kSecondFrameLabel);
    ASSERT_EQ(frames.entries[2].buttonCount, 1);
    EXPECT_EQ(frames.entries[2].buttons[0], 0);

    // Only a frame label names a frame.
    for (const char* name : {"onClicked", "frMissing"}) {
        EXPECT_EQ(Animation2DFrameEntryCreate(m_animation, name, 0, -1), nullptr) << name;
        EXPECT_NE(TakeError().code, kErrorNone) << name;
    }
}

}  // namespace ox::test
