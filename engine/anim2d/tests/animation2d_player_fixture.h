/*
 * Builds, through the public calls, a small two-level animation with one button, and gives tests
 * helpers to write, read and replace it. SetUp opens the animation module before building
 * m_animation, and TearDown destroys it before closing the module. MakeAnimation adds labels,
 * message lists and the button before the sub-animations, because frame entries name labels and
 * buttons by index. Tests edit m_animation directly, or call Reload to start from the state a
 * stream read produces.
 */
#pragma once
// The 2D toolkit's fixture with the animation module open and one animation built through the API.

#include <algorithm>
#include <vector>

#include "engine/anim2d/animation2d.h"
#include "engine/anim2d/tests/animation2d_track_fixture.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"

namespace ox::test {

// The scene: child 0 a panel, animated by sub-animation 1, holding a button object (hit-area holder
// with one area over (0, 0)-(0.2, 0.2), then idle, pressed and hover looks) and two more shapes.
// Sub-animation 0 animates the scene over keyframes at 0 and 1 s and shows the panel; sub-animation
// 1 animates the panel over keyframes at 0, 0.5 and 1 s, the button living in every frame.
constexpr std::int32_t kButtonId = 5;
// The four plain bits are the events the button answers, the same values its message lists carry
// as their last word. Bit 0x20 is left out, so leaving the button fires no message.
constexpr std::uint32_t kButtonFlags =
    kButton2DLive | kButton2DIdleLook | kButton2DPressedLook | kButton2DHoverLook | 0x10 | 0x40 | 0x80 | 0x400;
// Each value equals the index its label gets from the order of the Animation2DLabelAdd calls in
// MakeAnimation, so the two orders must change together.
enum Label : std::int32_t {
    kRootLabel,
    kPanelLabel,
    kSecondFrameLabel,
    kClickedLabel
};

// Child 0 must stay the hit-area holder and children 1 to 3 the looks, since Look and the tests
// reach them by position.
inline Object2D* MakeButtonObject()
{
    Object2D* button = Scene2DCreate();
    Object2D* holder = Scene2DAddObject(button, kObject2DScene);
    Object2D* area = Scene2DAddObject(holder, kObject2DHitArea);
    Path2DRect(HitArea2DGetPath(area), 0.0f, 0.0f, 0.2f, 0.2f);
    Object2DSetVisible(area, 1);
    for (std::int32_t look = 0; look < 3; ++look) {
        Object2DSetVisible(Scene2DAddObject(button, kObject2DShape), 1);
    }
    return button;
}

inline Animation2DKeyframe* ShowChildZero()
{
    Animation2DKeyframe* keyframe = Animation2DKeyframeCreate(1);
    // The child field stays 0 from this value initialisation, and in the scene's track child 0 is
    // the panel.
    Animation2DKeyframeRecord show{};
    show.parts = kAnimation2DPartVisibility;
    show.visible = 1;
    Animation2DKeyframeAddRecord(keyframe, &show);
    return keyframe;
}

class Animation2DPlayerTest : public Toolkit2DTest {
protected:
    void SetUp() override
    {
        Toolkit2DTest::SetUp();
        ASSERT_EQ(Animation2DOpen(), 1);
        m_animation = MakeAnimation();
        ASSERT_NE(m_animation, nullptr);
    }
    void TearDown() override
    {
        Animation2DDestroy(m_animation);
        Animation2DClose();
        Toolkit2DTest::TearDown();
    }

    // Takes the list by value so that callers can write it in braces. The result stays -1 if the
    // call sets no index.
    static std::int32_t AddList(Animation2D* animation, std::vector<Animation2DMessage> messages)
    {
        std::int32_t index = -1;
        Animation2DAddMessageList(animation, messages.data(), static_cast<std::int32_t>(messages.size()), &index);
        return index;
    }

    static Animation2D* MakeAnimation()
    {
        Animation2D* animation = Animation2DCreate();
        Animation2DSetBoundingBox(animation, 0.0f, 0.0f, 1024.0f, 768.0f);
        Object2D* scene = Scene2DCreate();
        Object2D* panel = Scene2DAddObject(scene, kObject2DScene);
        Scene2DAddChild(panel, MakeButtonObject());
        Scene2DAddObject(panel, kObject2DShape);
        Scene2DAddObject(panel, kObject2DShape);
        Animation2DSetScene(animation, scene);
        Animation2DLabelAdd(animation, kLabel2DObject, "/", 0, nullptr);
        Animation2DLabelAdd(animation, kLabel2DObject, "/Panel/", 1, nullptr);
        Animation2DLabelAdd(animation, kLabel2DFrame, "frSecond", 1, nullptr);
        Animation2DLabelAdd(animation, kLabel2DMessage, "onClicked", 0, nullptr);
        const std::int32_t hover = AddList(animation, {{kMessage2DUser, -1, kClickedLabel, 0x10}});
        const std::int32_t press = AddList(animation, {{kMessage2DUser, -1, kClickedLabel, 0x40}});
        const std::int32_t release = AddList(animation, {{kMessage2DUser, -1, kClickedLabel, 0x80}});
        const std::int32_t outside = AddList(animation, {{kMessage2DUser, -1, kClickedLabel, 0x400}});
        std::int32_t slots[kButton2DSlots];
        // Slots left at -1 name no list. The first four follow the event bits in rising order:
        // 0x10, 0x40, 0x80, 0x400.
        std::fill(slots, slots + kButton2DSlots, -1);
        slots[0] = hover;
        slots[1] = press;
        slots[2] = release;
        slots[3] = outside;
        std::int32_t button = -1;
        Animation2DButtonAdd(animation, kButtonId, 0, kButtonFlags, slots, &button);

        Animation2DTrack track;
        Animation2DTrackInitialize(&track);
        Animation2DTrackAddKeyframe(&track, ShowChildZero(), 0.0f);
        Animation2DTrackAddKeyframe(&track, ShowChildZero(), 1.0f);
        Animation2DFrameEntry rootFrames[2] = {{-1, 0, nullptr, 0, 0, -1}, {-1, 0, nullptr, 0, 0, -1}};
        Animation2DAddSubAnimation(animation, -1, -1, &track, rootFrames, 2, nullptr);
        Animation2DTrackRelease(&track);

        // The track was released above and MakeFixtureTrack initialises it again, so one local
        // serves both sub-animations. Its keyframes lie at 0, 1 and 2 seconds.
        MakeFixtureTrack(&track);
        Animation2DFrameEntry panelFrames[3];
        for (std::int32_t k = 0; k < 3; ++k) {
            // Only frame 1 is labelled, so a jump to kSecondFrameLabel lands on keyframe 1.
            Animation2DFrameEntryMake(animation, &panelFrames[k], k == 1 ? "frSecond" : nullptr, k, -1);
            Animation2DFrameEntryAddButton(&panelFrames[k], button, nullptr);
        }
        Animation2DAddSubAnimation(animation, 0, 0, &track, panelFrames, 3, nullptr);
        // The root frames hold no button arrays, so only these entries need releasing.
        for (Animation2DFrameEntry& entry : panelFrames) {
            Animation2DFrameEntryRelease(&entry);
        }
        Animation2DTrackRelease(&track);
        return animation;
    }

    static Bytes Write(const Animation2D* animation)
    {
        return WriteBytes([&](Stream* stream) { return Animation2DStreamWrite(animation, stream) != nullptr; });
    }
    static Animation2D* Read(const Bytes& bytes)
    {
        return ReadBytes(bytes, [](Stream* stream) { return Animation2DStreamRead(nullptr, stream); });
    }
    // The animation written and read back, as a game would find it.
    void Reload()
    {
        const Bytes bytes = Write(m_animation);
        Animation2DDestroy(m_animation);
        m_animation = Read(bytes);
        ASSERT_NE(m_animation, nullptr);
    }
    Object2D* Panel() const { return Object2DGetChild(m_animation->scene, 0); }
    // Skips the hit-area holder at child 0: look 0 is child 1 and look 2 is child 3.
    Object2D* Look(std::int32_t i) const { return Object2DGetChild(Object2DGetChild(Panel(), 0), 1 + i); }

    Animation2D* m_animation = nullptr;
};

}  // namespace ox::test
