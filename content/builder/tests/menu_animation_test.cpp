// The generated menu animation played headless by the animation player: the labels the menus look up,
// screens and object states that hold, every button's labels, and the runs the menus depend on.

#include "content/builder/menu_layout.h"
#include "content/builder/menu_object_tracks.h"
#include "content/builder/tests/menu_animation_fixture.h"
#include "engine/toolkit2d/object2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace content::testing {

namespace {

// Keeps the order of the list, because tests compare the result with the recorded labels as whole
// vectors. Other moves are left out, as the fixture records user messages alone.
std::vector<std::string> UserLabels(const std::vector<SMenuMessage>& messages)
{
    std::vector<std::string> labels;
    for (const SMenuMessage& message : messages) {
        if (message.move == EMenuMove::kUser) {
            labels.push_back(message.name);
        }
    }
    return labels;
}

// Returns a copy. An unknown path gives a default object instead of a failure, so a caller then
// sees the default kind.
SMenuObject ObjectNamed(const std::string& path)
{
    for (const SMenuObject& object : MenuObjects()) {
        if (object.path == path) {
            return object;
        }
    }
    return SMenuObject{};
}

// The frame a navigation label asks for, as the menus map them.
std::string FrameOf(const std::string& label)
{
    // These two labels do not follow the naming rule below: cutting the prefix would turn
    // "nxfrEndGame" into "frEndGame", not "frEndCurrentGame".
    const std::map<std::string, std::string> special = {{"nxfrEndGame", "frEndCurrentGame"},
                                                        {"nxfrCurrentMain", "frMain"}};
    const auto found = special.find(label);
    // Swaps the four characters of "nxfr" for "fr", so "nxfrOptions" gives "frOptions". The label
    // must have at least four characters, or substr throws; the caller tests for the prefix first.
    return found != special.end() ? found->second : "fr" + label.substr(4);
}

}  // namespace

TEST_F(MenuAnimationTest, ReadsBackWithEveryLabelTheMenusLookUp)
{
    const ox::Animation2DLabel* root = ox::Animation2DLabelGet(m_menu, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(ox::Animation2DLabelGetName(m_menu, root), "/");
    EXPECT_EQ(root->type, ox::kLabel2DObject);
    EXPECT_EQ(root->data, 0);

    // The scroll labels fill the end of the list: 100 of them from index 87 to 186, which makes
    // 187 in all. Checking both ends and the label before them catches a shift in the order.
    ASSERT_EQ(MenuMessageLabels().size(), 187u);
    EXPECT_EQ(MenuMessageLabels()[86], "onAudioVolScrollOff");
    EXPECT_EQ(MenuMessageLabels()[87], "onScrollbar001");
    EXPECT_EQ(MenuMessageLabels()[186], "onScrollbar100");
    for (const std::string& name : MenuMessageLabels()) {
        // LabelIndex stays at -1 when the name is not found.
        EXPECT_GE(LabelIndex(ox::kLabel2DMessage, name), 0) << name;
    }
    const std::int32_t screens = ox::Animation2DTrackGetKeyframeCount(&m_menu->subs[0].track);
    for (std::int32_t k = 0; k < gd::kMenuFrameCount; ++k) {
        const char* frame = gd::MenuFrameName(static_cast<gd::EMenuFrame>(k));
        const ox::Animation2DLabel* label = ox::Animation2DLabelGet(m_menu, LabelIndex(ox::kLabel2DFrame, frame));
        ASSERT_NE(label, nullptr) << frame;
        EXPECT_GE(label->data, 0) << frame;
        EXPECT_LT(label->data, screens) << frame;
        // Checks the way back as well: the label leads to a keyframe, and that keyframe must carry
        // the same label. Two frame names sharing one keyframe would fail here.
        EXPECT_EQ(m_menu->subs[0].frames.entries[label->data].label, LabelIndex(ox::kLabel2DFrame, frame)) << frame;
    }
    for (std::int32_t k = 0; k < gd::kMenuObjectCount; ++k) {
        const char* path = gd::MenuObjectName(static_cast<gd::EMenuObject>(k));
        const std::int32_t sub = SubOf(path);
        // Refuses the -1 of a missing label as well as sub-animations 0 and 1; the root label "/"
        // already stands for 0.
        ASSERT_GT(sub, 1) << path;
        ASSERT_LT(sub, m_menu->subCount) << path;
        EXPECT_NE(ox::Animation2DSubAnimationObject(m_menu, sub), nullptr) << path;
    }
    EXPECT_EQ(m_menu->box[2], 1024.0f);
    EXPECT_EQ(m_menu->box[3], 768.0f);
}

TEST_F(MenuAnimationTest, EachScreenHoldsWhenGoneToWithOnlyItsOwnButtonsLive)
{
    for (const SMenuScreen& screen : MenuScreens()) {
        SCOPED_TRACE(screen.frame);
        const std::int32_t entry = ox::Animation2DLabelGet(m_menu, LabelIndex(ox::kLabel2DFrame, screen.frame))->data;
        GoTo(screen.frame);
        EXPECT_EQ(CurrentKeyframe(0), entry);
        // A running screen is meant to move on by itself, so only its entry keyframe is checked.
        if (screen.kind == EMenuScreen::kRun) {
            continue;
        }
        Play(1.0f);
        EXPECT_EQ(CurrentKeyframe(0), entry) << "the screen holds";
        // Each segment of a scroll bar is a live button of its own, so a screen with 3 buttons and
        // 2 scroll bars expects 3 + 2 * kMenuScrollPositions. Objects of other kinds add nothing
        // here.
        std::size_t expected = screen.buttons.size();
        for (const std::string& path : screen.objects) {
            expected += ObjectNamed(path).kind == EMenuObject::kScrollBar ? kMenuScrollPositions : 0;
        }
        const auto live = LiveButtons();
        EXPECT_EQ(live.size(), expected);
        for (const auto& [sub, button] : live) {
            // The count alone would miss a button that is live while its object, or one above it,
            // is hidden.
            EXPECT_TRUE(Shows(sub, button)) << "button " << button << " of sub-animation " << sub;
        }
        TakePosted();
    }
}

TEST_F(MenuAnimationTest, TheSpawnButtonAnswersOnlyOnTheSpawnScreen)
{
    GoTo("frSelection");
    // Keyframe 1 is the state in which the spawn button is live; the message targets the object's
    // label, not its sub-animation index.
    Post(ox::kMessage2DGoToFrame, LabelIndex(ox::kLabel2DObject, "/SpawnButton/"), 1, 0);
    Play(0.5f);
    const std::int32_t spawn = SubOf("/SpawnButton/");
    const auto onSelection = LiveButtons();
    EXPECT_EQ(
        std::count_if(onSelection.begin(), onSelection.end(), [&](const auto& live) { return live.first == spawn; }),
        1);
    // Cancelling before the game began leaves for the in-game menu without the page-off label.
    GoTo("frMainIG");
    Play(0.5f);
    for (const auto& [sub, button] : LiveButtons()) {
        // The object was left at its live keyframe, so this fails if its button goes on answering
        // after the screen has changed.
        EXPECT_NE(sub, spawn);
        EXPECT_TRUE(Shows(sub, button));
    }
}

// The menus set an object's keyframe while handling the screen's entry label, before the object was
// ever shown; the last keyframe must hold as well as the others.
TEST_F(MenuAnimationTest, ObjectsHoldEveryKeyframeTheMenusSendThemTo)
{
    // Maps a screen's entry label to the keyframes its objects are sent to. A held screen with
    // objects needs its first entry label here, because the lookup with at() below throws on a
    // missing key.
    const std::map<std::string, std::vector<std::pair<std::string, std::int32_t>>> onEntry = {
        {"ConfigOn", {{"/InvertY/", 1}, {"/MouseSensScrollBar/", 99}}},
        {"onAudioVideoOn", {{"/AudioVolumeScrollBar/", 99}}},
        {"PlayerSettingsPageOn", {{"/CrossHair/", 1}, {"/CrossHairInfo/", 1}}},
        {"VehicleSelectionPageOn", {{"/SelectedVehicle/", 2}, {"/SpawnButton/", 1}}}};
    OnUser([&](const std::string& name) {
        const auto found = onEntry.find(name);
        if (found != onEntry.end()) {
            for (const auto& [path, keyframe] : found->second) {
                // Posted from inside the handler, so the object gets its keyframe in answer to the
                // screen's own label, not after the test has let the screen settle.
                Post(ox::kMessage2DGoToFrame, LabelIndex(ox::kLabel2DObject, path), keyframe, 0);
            }
        }
    });
    for (const SMenuScreen& screen : MenuScreens()) {
        if (screen.kind != EMenuScreen::kHeld || screen.objects.empty()) {
            continue;
        }
        SCOPED_TRACE(screen.frame);
        GoTo(screen.frame);
        Play(1.0f);
        for (const auto& [path, keyframe] : onEntry.at(screen.entryLabels.front())) {
            EXPECT_EQ(CurrentKeyframe(SubOf(path)), keyframe) << path;
        }
        for (const std::string& path : screen.objects) {
            const std::int32_t sub = SubOf(path);
            const std::int32_t count = ox::Animation2DTrackGetKeyframeCount(&m_menu->subs[sub].track);
            // Going down from the last keyframe, a track that ran forward by itself would end
            // above the one expected. The 0.2 s are 12 frames in which it could do so.
            for (std::int32_t keyframe = count - 1; keyframe >= 0; --keyframe) {
                Post(ox::kMessage2DGoToFrame, LabelIndex(ox::kLabel2DObject, path), keyframe, 0);
                Play(0.2f);
                ASSERT_EQ(CurrentKeyframe(sub), keyframe) << path;
            }
        }
    }
    // The keyframes show what they stand for: the chosen car alone, the check mark only when on.
    GoTo("frSelection");
    // Keyframe 1 must show child 1 and hide its neighbours, so keyframe and child index go
    // together.
    Post(ox::kMessage2DGoToFrame, LabelIndex(ox::kLabel2DObject, "/SelectedVehicle/"), 1, 0);
    Play(0.2f);
    const ox::Object2D* cars = ox::Animation2DSubAnimationObject(m_menu, SubOf("/SelectedVehicle/"));
    EXPECT_FALSE(ox::Object2DIsVisible(ox::Object2DGetChild(cars, 0)));
    EXPECT_TRUE(ox::Object2DIsVisible(ox::Object2DGetChild(cars, 1)));
    EXPECT_FALSE(ox::Object2DIsVisible(ox::Object2DGetChild(cars, 2)));
}

TEST_F(MenuAnimationTest, EveryButtonPostsItsLabelsWhenHoveredAndReleased)
{
    // Moves the pointer to the corner first and drops what that posts, so that reaching the button
    // counts as a fresh hover even if the pointer was already there. The press must post nothing:
    // a button's own labels come with the release.
    const auto click = [&](const SMenuRect& rect) {
        PointAt(1.0f, 1.0f);
        TakePosted();
        PointAt(rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f);
        const std::vector<std::string> hovered = TakePosted();
        Press();
        EXPECT_TRUE(TakePosted().empty());
        Release();
        return std::make_pair(hovered, TakePosted());
    };
    for (const SMenuScreen& screen : MenuScreens()) {
        if (screen.kind != EMenuScreen::kHeld) {
            continue;
        }
        for (const SMenuButton& button : screen.buttons) {
            SCOPED_TRACE(screen.frame + " " + button.caption + " " +
                         (button.release.empty() ? "" : button.release[0].name));
            // The click before may have started a change of screen, so each button starts from a
            // fresh entry.
            GoTo(screen.frame);
            Play(0.1f);
            const auto [hovered, released] = click(button.rect);
            EXPECT_EQ(hovered, std::vector<std::string>{"onButtonOver"});
            EXPECT_EQ(released, UserLabels(button.release));
        }
        for (const std::string& path : screen.objects) {
            const SMenuObject bar = ObjectNamed(path);
            if (bar.kind != EMenuObject::kScrollBar) {
                continue;
            }
            // Both ends and one place between them; positions count from 0.
            for (const std::int32_t position : {0, 57, 99}) {
                SCOPED_TRACE(path + " " + std::to_string(position));
                GoTo(screen.frame);
                Play(0.1f);
                TakePosted();
                const SMenuRect segment = ScrollSegmentRect(bar.rect, position);
                PointAt(segment.x + segment.w / 2.0f, segment.y + segment.h / 2.0f);
                Press();
                // A segment differs from an ordinary button: hovering it posts no label, the press
                // posts the bar's scrollOn and the release posts the label of the position.
                EXPECT_EQ(TakePosted(), std::vector<std::string>{bar.scrollOn});
                Release();
                EXPECT_EQ(TakePosted(), std::vector<std::string>{ScrollLabel(position)});
                Play(0.1f);
                // No reaction is set in this test, so the bar reaches this keyframe through the
                // animation's own messages.
                EXPECT_EQ(CurrentKeyframe(SubOf(path)), position);
            }
        }
    }
    // The spawn button comes from SpawnButton() and needs its object at keyframe 1 first, so it is
    // clicked apart from the loop above.
    GoTo("frSelection");
    Post(ox::kMessage2DGoToFrame, LabelIndex(ox::kLabel2DObject, "/SpawnButton/"), 1, 0);
    Play(0.2f);
    const auto [hovered, released] = click(SpawnButton().rect);
    EXPECT_EQ(hovered, std::vector<std::string>{"onButtonOver"});
    EXPECT_EQ(released, std::vector<std::string>{"onSpawnbtn"});
}

// The menus record the frame a navigation label names and jump there on "changeFrame".
TEST_F(MenuAnimationTest, ALeavingButtonFadesOutAndTheScreenNamedOnChangeFrameHolds)
{
    std::string pending;
    OnUser([&](const std::string& name) {
        // A navigation label is only noted, which lets the fade play on. The jump waits for
        // "changeFrame", and clearing pending keeps a later "changeFrame" from jumping again.
        if (name.rfind("nxfr", 0) == 0) {
            pending = FrameOf(name);
        } else if (name == "changeFrame" && !pending.empty()) {
            Post(ox::kMessage2DGoToLabel, 0, LabelIndex(ox::kLabel2DFrame, pending), 0);
            pending.clear();
        }
    });
    GoTo("frMain");
    Play(0.5f);
    // Picked by its place in the tables; the caption check stops the test if their order changes.
    const SMenuButton& options = MenuScreens()[2].buttons[2];
    ASSERT_EQ(options.caption, "Options");
    PointAt(options.rect.x + 10.0f, options.rect.y + 10.0f);
    Press();
    Release();
    Play(1.0f);
    const std::vector<std::string> posted = TakePosted();
    EXPECT_NE(std::find(posted.begin(), posted.end(), "changeFrame"), posted.end());
    const std::int32_t optionsEntry = ox::Animation2DLabelGet(m_menu, LabelIndex(ox::kLabel2DFrame, "frOptions"))->data;
    EXPECT_EQ(CurrentKeyframe(0), optionsEntry);
    // Three more seconds show that the track stays on the entry keyframe instead of just passing
    // through it.
    Play(3.0f);
    EXPECT_EQ(CurrentKeyframe(0), optionsEntry);
    // Sent nowhere, a screen's fade ends dark and held rather than running into the next screen.
    GoTo("frCredits");
    // Without a reaction nothing answers "changeFrame", so the track is left to its own course.
    OnUser(nullptr);
    // Sets the held track running again without a click.
    Post(ox::kMessage2DPlay, 0, 0, 0);
    Play(3.0f);
    const std::int32_t credits = ox::Animation2DLabelGet(m_menu, LabelIndex(ox::kLabel2DFrame, "frCredits"))->data;
    // The fade must stop four keyframes after the entry: an entry at 20 would end at 24. No button
    // may be live there.
    EXPECT_EQ(CurrentKeyframe(0), credits + 4);
    EXPECT_TRUE(LiveButtons().empty());
}

TEST_F(MenuAnimationTest, TheIntroRunsSixSecondsIntoTheMainMenu)
{
    // Answers the launch button alone; the "changeFrame" at the end of the intro is recorded but
    // causes no jump.
    OnUser([&](const std::string& name) {
        if (name == "onLaunchbtn") {
            Post(ox::kMessage2DGoToLabel, 0, LabelIndex(ox::kLabel2DFrame, "frIntro"), 0);
        }
    });
    GoTo("frSplash");
    Play(0.5f);
    const SMenuRect launch = MenuScreens()[0].buttons[0].rect;
    PointAt(launch.x + launch.w / 2.0f, launch.y + launch.h / 2.0f);
    Press();
    Release();
    // Together with the 0.4 s below this brackets the length of the intro: at 5.8 s after the
    // click nothing but the click's labels may have come, and by 6.2 s both leaving labels must
    // have.
    Play(5.8f);
    EXPECT_EQ(TakePosted(), (std::vector<std::string>{"onButtonOver", "onLaunchbtn"}));
    Play(0.4f);
    EXPECT_EQ(TakePosted(), (std::vector<std::string>{"nxfrMain", "changeFrame"}));
}

TEST_F(MenuAnimationTest, LoadingPostsLastLoadingFrameAndRepeatsUntilTheSpawnScreen)
{
    std::string pending;
    std::int32_t finished = 0;
    OnUser([&](const std::string& name) {
        // Once the spawn screen is pending, a late "nxfrLoading" must not put the loading frames
        // back. The finished count below rises on "lastLoadingFrame" alone, because && skips the
        // increment for other names.
        if (name == "nxfrLoading" && pending != "frSelection") {
            pending = "frLoading";
        } else if (name == "lastLoadingFrame" && ++finished == 3) {
            // The level has started: the spawn screen becomes the pending and the current frame.
            pending = "frSelection";
            // Jumps at once instead of waiting for "changeFrame".
            Post(ox::kMessage2DGoToLabel, 0, LabelIndex(ox::kLabel2DFrame, pending), 0);
        } else if (name == "changeFrame" && !pending.empty()) {
            // Here pending is kept, unlike in the leaving-button test, so every "changeFrame"
            // sends the track back to the loading frames until pending names the spawn screen.
            Post(ox::kMessage2DGoToLabel, 0, LabelIndex(ox::kLabel2DFrame, pending), 0);
        }
    });
    // Joining goes to the loading frames at once, with the track held.
    GoTo("frMultiplayerServer");
    Play(0.5f);
    // Drops the labels of the server screen, so the comparison below starts with the loading
    // frames.
    TakePosted();
    GoTo("frLoading");
    // Two passes end within 2.2 s, each posting its three labels. The third ends in the second
    // played after that, where finished reaches 3.
    Play(2.2f);
    EXPECT_EQ(TakePosted(), (std::vector<std::string>{"lastLoadingFrame", "nxfrLoading", "changeFrame",
                                                      "lastLoadingFrame", "nxfrLoading", "changeFrame"}));
    Play(1.0f);
    const std::vector<std::string> last = TakePosted();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.front(), "lastLoadingFrame");
    // The first and last labels are fixed, while those between are left open; the spawn screen's
    // entry label must close the list.
    EXPECT_EQ(last.back(), "VehicleSelectionPageOn");
    Play(2.0f);
    // After two more seconds the track must still be on the spawn screen, so no leftover message
    // has pulled it back to loading.
    EXPECT_EQ(CurrentKeyframe(0), ox::Animation2DLabelGet(m_menu, LabelIndex(ox::kLabel2DFrame, "frSelection"))->data);
}

}  // namespace content::testing
