/*
 * Drives the generated menu in fixed steps and records the user messages it handles. Tests queue
 * messages with Post; Play, PointAt, Press and Release then process the queue, which brings user
 * messages to Handle. Handle stores the label name, runs the test's reaction and passes the
 * message on to the default handler. The record and the reaction live at file scope, so TearDown
 * must reset them between tests.
 */
#include "content/builder/tests/menu_animation_fixture.h"

#include "content/builder/tests/generated_menu.h"
#include "engine/core/camera.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/toolkit2d.h"

#include <cmath>

namespace content::testing {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::vector<std::string> posted;
std::function<void(const std::string&)> react;

// A message whose label has no name is recorded as "?", so it still shows up in a comparison. The
// reaction gets a reference into posted and must not empty or grow that list while it uses the
// name.
ox::Animation2DMessage* Handle(ox::Animation2D* animation, ox::Animation2DMessage* message)
{
    if (message->type == ox::kMessage2DUser) {
        const ox::Animation2DLabel* label = ox::Animation2DLabelGet(animation, message->a);
        const char* name = label != nullptr ? ox::Animation2DLabelGetName(animation, label) : nullptr;
        posted.push_back(name != nullptr ? name : "?");
        if (react) {
            react(posted.back());
        }
    }
    return ox::Animation2DDefaultMessageHandler(animation, message);
}

}  // namespace

void MenuAnimationTest::SetUp()
{
    Toolkit2DTest::SetUp();
    ASSERT_EQ(ox::Animation2DOpen(), 1);
    Open(1024, 768);
    // A fatal assertion inside Open returns from Open alone, so the menu is checked again here.
    ASSERT_NE(m_menu, nullptr);
}

void MenuAnimationTest::TearDown()
{
    ox::Animation2DDestroy(m_menu);
    ox::Animation2DClose();
    posted.clear();
    // A reaction may hold references to locals of the finished test body, so it must not reach the
    // next test.
    react = nullptr;
    Toolkit2DTest::TearDown();
}

void MenuAnimationTest::Open(std::int32_t width, std::int32_t height)
{
    ox::Animation2DDestroy(m_menu);
    m_width = width;
    m_height = height;
    // The view window keeps 0.5 / 0.375 = 4:3 whatever the width and height are.
    ASSERT_EQ(ox::Toolkit2DSetCamera(MakeCamera(width, height, 0.5f, 0.375f)), 1);
    m_menu = ReadGeneratedMenu();
    ASSERT_NE(m_menu, nullptr);
    PlaceLikeTheMenus(m_menu, width, height);
    ox::Animation2DSetMessageHandler(m_menu, &Handle);
    TakeError();
}

std::int32_t MenuAnimationTest::LabelIndex(std::int32_t type, const std::string& name)
{
    std::int32_t index = -1;
    ox::Animation2DLabelFind(m_menu, type, name.c_str(), &index);
    return index;
}

void MenuAnimationTest::Post(std::int32_t type, std::int32_t target, std::int32_t a, std::int32_t b)
{
    const ox::Animation2DMessage message{type, target, a, b};
    ASSERT_NE(ox::Animation2DPostMessages(m_menu, &message, 1), nullptr);
}

void MenuAnimationTest::Play(float seconds)
{
    // Half a frame of slack absorbs the rounding of the summed steps: Play(kFrame) runs one frame,
    // and Play(0.5f) runs 30, the last starting at about 0.483 against a limit of 0.492.
    for (float played = 0.0f; played < seconds - kFrame / 2.0f; played += kFrame) {
        ox::Animation2DAddTime(m_menu, kFrame);
        ox::Animation2DUpdate(m_menu);
        ox::Animation2DProcessMessages(m_menu);
    }
}

void MenuAnimationTest::GoTo(const std::string& frame)
{
    Post(ox::kMessage2DGoToLabel, 0, LabelIndex(ox::kLabel2DFrame, frame), 0);
    // The jump is processed at the end of this frame, after its time and update, so no time has
    // yet been spent on the new keyframe.
    Play(kFrame);
}

void MenuAnimationTest::PointAt(float x, float y)
{
    Post(ox::kMessage2DPointerPosition, 0, static_cast<std::int32_t>(std::lround(x)),
         static_cast<std::int32_t>(std::lround(y)));
    ox::Animation2DProcessMessages(m_menu);
}

void MenuAnimationTest::Press()
{
    Post(ox::kMessage2DPointerButton, -1, 1, 0);
    ox::Animation2DProcessMessages(m_menu);
}

void MenuAnimationTest::Release()
{
    Post(ox::kMessage2DPointerButton, -1, 0, 0);
    ox::Animation2DProcessMessages(m_menu);
}

std::vector<std::string> MenuAnimationTest::TakePosted()
{
    std::vector<std::string> taken;
    taken.swap(posted);
    return taken;
}

void MenuAnimationTest::OnUser(std::function<void(const std::string&)> reaction)
{
    react = std::move(reaction);
}

std::int32_t MenuAnimationTest::CurrentKeyframe(std::int32_t sub) const
{
    return ox::Animation2DTrackGetCurrentIndex(&m_menu->subs[sub].track);
}

std::int32_t MenuAnimationTest::SubOf(const std::string& objectPath)
{
    const ox::Animation2DLabel* label = ox::Animation2DLabelGet(m_menu, LabelIndex(ox::kLabel2DObject, objectPath));
    // An object label's data is its sub-animation's index.
    return label != nullptr ? label->data : -1;
}

bool MenuAnimationTest::Shows(std::int32_t sub, std::int32_t button) const
{
    // The walk ends at sub-animation 0 without testing it; with parents 5 to 1 to 0 it tests 5 and
    // 1. For sub 0 itself, the return below does the check.
    for (std::int32_t above = sub; above > 0; above = m_menu->subs[above].parent) {
        if (!ox::Object2DIsVisible(ox::Animation2DSubAnimationObject(m_menu, above))) {
            return false;
        }
    }
    const ox::Object2D* object = ox::Animation2DSubAnimationObject(m_menu, sub);
    return ox::Object2DIsVisible(object) &&
           ox::Object2DIsVisible(ox::Object2DGetChild(object, m_menu->buttons[button].child));
}

std::vector<std::pair<std::int32_t, std::int32_t>> MenuAnimationTest::LiveButtons() const
{
    std::vector<std::pair<std::int32_t, std::int32_t>> live;
    for (std::int32_t sub = 0; sub < m_menu->subCount; ++sub) {
        const std::int32_t k = CurrentKeyframe(sub);
        const ox::Animation2DFrameTable& frames = m_menu->subs[sub].frames;
        // A track without a valid current keyframe has no buttons to offer.
        if (k < 0 || k >= frames.count) {
            continue;
        }
        for (std::int32_t b = 0; b < frames.entries[k].buttonCount; ++b) {
            const std::int32_t button = frames.entries[k].buttons[b];
            if ((m_menu->buttons[button].flags & ox::kButton2DLive) != 0) {
                live.emplace_back(sub, button);
            }
        }
    }
    return live;
}

}  // namespace content::testing
