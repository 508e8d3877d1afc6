/*
 * Builds the menus as one 2D animation and turns it into bytes or a file. CMenuBuilder lays all
 * screens end to end on a single root track, while the backdrop and the menu objects get tracks of
 * their own under it. Labels and message lists connect them: buttons and keyframes post messages
 * that stop, play or move a track or tell the game something. The work runs in a fixed order,
 * keyframe spans, labels, scene children, then tracks, because each step uses indices handed out
 * by those before it. CToolkitSession keeps the engine modules open around all of it.
 */
#include "content/builder/menu_animation.h"

#include "content/builder/builder_engine.h"
#include "content/builder/menu_layout.h"
#include "content/builder/menu_object_tracks.h"
#include "content/builder/menu_objects.h"
#include "content/builder/menu_tracks.h"
#include "content/builder/output_files.h"
#include "engine/anim2d/animation2d.h"
#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/toolkit2d.h"

#include <map>

namespace content {

namespace {

// Sub-animations are numbered in the order Build adds them: the root track 0, the backdrop 1, then
// the objects from 2 on.
constexpr std::int32_t kRootSub = 0;
constexpr std::int32_t kFirstObjectSub = 2;
constexpr std::uint32_t kEnter = 0x10;
constexpr std::uint32_t kPress = 0x40;
constexpr std::uint32_t kRelease = 0x80;
// The message lists given to AddButton follow the order of the event bits: enter then release for
// these buttons, press then release for a scroll segment.
constexpr std::uint32_t kLookingButton =
    ox::kButton2DLive | ox::kButton2DIdleLook | ox::kButton2DPressedLook | ox::kButton2DHoverLook | kEnter | kRelease;
constexpr std::uint32_t kScrollSegment = ox::kButton2DLive | kPress | kRelease;
// Keyframes of a held screen after its entry: the same buttons, half dark, dark ("changeFrame"), guard.
constexpr std::int32_t kHeldSpan = 5;
constexpr const char* kSpawnPath = "/SpawnButton/";

// The engine's 2D toolkit and animation module, open on a camera of the design size for as long as
// the builder needs them.
class CToolkitSession {
public:
    CToolkitSession()
    {
        m_camera = ox::CameraCreate();
        if (m_camera == nullptr) {
            return;
        }
        m_camera->frameBuffer = ox::RasterCreate(static_cast<std::int32_t>(kMenuWidth),
                                                 static_cast<std::int32_t>(kMenuHeight), 0, ox::kRasterTypeCamera);
        const ox::Vector2 window{0.5f, 0.375f};
        ox::CameraSetViewWindow(m_camera, &window);
        // The && chain keeps the order: the toolkit opens only once the camera has its raster, and
        // the animation module only once the toolkit is open. If a step fails, m_open stays false.
        m_open = m_camera->frameBuffer != nullptr && ox::Toolkit2DOpen(m_camera) == 1 && ox::Animation2DOpen() == 1;
    }
    ~CToolkitSession()
    {
        // Takes things down in the reverse order of the constructor: the modules first, then the
        // raster, and last the camera that held it.
        ox::Animation2DClose();
        ox::Toolkit2DClose();
        if (m_camera != nullptr) {
            if (m_camera->frameBuffer != nullptr) {
                ox::RasterDestroy(m_camera->frameBuffer);
            }
            ox::CameraDestroy(m_camera);
        }
    }
    // A copy would close the modules and destroy the camera a second time.
    CToolkitSession(const CToolkitSession&) = delete;
    CToolkitSession& operator=(const CToolkitSession&) = delete;

    bool IsOpen() const { return m_open; }

private:
    ox::Camera* m_camera = nullptr;
    bool m_open = false;
};

// What the scene holds for one screen.
struct SScreenParts {
    std::int32_t entry;  // its first keyframe of sub-animation 0
    std::int32_t panel;  // child of the scene, -1 none
    // Positions among the root's children, used to show and hide the buttons; "buttons" holds the
    // same buttons in the same order, as the indices that make them live.
    std::vector<std::int32_t> buttonChildren;
    std::vector<std::int32_t> buttons;  // in the animation's table
    // Root children, one for each of the screen's cues and at the same index.
    std::vector<std::int32_t> cues;
};

// A running screen uses keyframes 0 to length, counted from its entry, and one more that stops the
// track: a length of 10 takes 12 keyframes. kHeldSpan must likewise cover the last keyframe
// AddHeld writes, entry + 4.
std::int32_t SpanOf(const SMenuScreen& screen)
{
    return screen.kind == EMenuScreen::kHeld ? kHeldSpan : screen.length + 2;
}

// Fills one animation from the screen and object descriptions, and is meant for a single Build
// call, since its members collect indices as it goes. It keeps references to both vectors, so they
// must outlive it.
class CMenuBuilder {
public:
    CMenuBuilder(ox::Animation2D* animation, const std::vector<SMenuScreen>& screens,
                 const std::vector<SMenuObject>& objects)
        : m_animation(animation), m_screens(screens), m_objects(objects)
    {
    }

    // Frame labels need the entry keyframes, messages need the labels, and the buttons made in
    // AddScene need m_hover. The tracks come last because they refer to scene children by index.
    // Returns false as soon as a track cannot be added; the animation is then incomplete.
    bool Build()
    {
        ox::Animation2DSetBoundingBox(m_animation, 0.0f, 0.0f, kMenuWidth, kMenuHeight);
        m_root = ox::Scene2DCreate();
        ox::Animation2DSetScene(m_animation, m_root);
        LayOutKeyframes();
        AddLabels();
        m_hover = List({Message(User("onButtonOver"))});
        AddScene();
        return AddRoot() && AddBackdrop() && AddObjects();
    }

private:
    // Gives each screen its entry keyframe, one span after another. A held screen followed by a
    // run of length 10 gives entries 0 and 5, and with the spare keyframe 18 in all.
    void LayOutKeyframes()
    {
        std::int32_t next = 0;
        for (const SMenuScreen& screen : m_screens) {
            m_parts.push_back(SScreenParts{next, -1, {}, {}, {}});
            next += SpanOf(screen);
        }
        // A spare keyframe ends the track, so that no screen's span reaches its end.
        m_keyframeCount = next + 1;
    }

    // Object paths, message names and screen frames share m_labels, so they must differ from each
    // other: a repeated name would replace the index stored before it.
    void AddLabels()
    {
        ox::Animation2DLabelAdd(m_animation, ox::kLabel2DObject, "/", kRootSub, nullptr);
        // The objects' sub-animations do not exist yet; their numbers are given ahead by position
        // in m_objects. AddObjects must therefore go through the same vector in the same order,
        // after the root and the backdrop.
        std::int32_t sub = kFirstObjectSub;
        for (const SMenuObject& object : m_objects) {
            ox::Animation2DLabelAdd(m_animation, ox::kLabel2DObject, object.path.c_str(), sub++,
                                    &m_labels[object.path]);
        }
        for (const std::string& name : MenuMessageLabels()) {
            ox::Animation2DLabelAdd(m_animation, ox::kLabel2DMessage, name.c_str(), 0, &m_labels[name]);
        }
        for (std::size_t i = 0; i < m_screens.size(); ++i) {
            const std::string& frame = m_screens[i].frame;
            ox::Animation2DLabelAdd(m_animation, ox::kLabel2DFrame, frame.c_str(), m_parts[i].entry, &m_labels[frame]);
        }
    }

    // A name that was never labelled throws std::out_of_range here instead of quietly pointing a
    // message at some other label.
    std::int32_t LabelIndex(const std::string& name) const { return m_labels.at(name); }

    // Turns a described message into the engine's form. Object messages carry the label index of
    // the object's path, root messages carry kRootSub in that field, and user messages carry -1
    // there with their own label in the next.
    ox::Animation2DMessage Message(const SMenuMessage& message) const
    {
        switch (message.move) {
        case EMenuMove::kUser:
            return {ox::kMessage2DUser, -1, LabelIndex(message.name), 0};
        case EMenuMove::kPlayRoot:
            return {ox::kMessage2DPlay, kRootSub, 0, 0};
        case EMenuMove::kStopRoot:
            return {ox::kMessage2DStop, kRootSub, 0, 0};
        case EMenuMove::kStopObject:
            return {ox::kMessage2DStop, LabelIndex(message.name), 0, 0};
        case EMenuMove::kObjectFrame:
            // Leaves the switch for the return below it, so that every path yields a message.
            break;
        }
        return {ox::kMessage2DGoToFrame, LabelIndex(message.name), message.keyframe, 0};
    }

    std::vector<ox::Animation2DMessage> Messages(const std::vector<SMenuMessage>& messages) const
    {
        std::vector<ox::Animation2DMessage> resolved;
        for (const SMenuMessage& message : messages) {
            resolved.push_back(Message(message));
        }
        return resolved;
    }

    // Each call adds a new list, even for equal messages, which is why lists used by many buttons
    // or tracks are made once and their index passed around.
    std::int32_t List(const std::vector<ox::Animation2DMessage>& messages)
    {
        std::int32_t index = -1;
        ox::Animation2DAddMessageList(m_animation, messages.data(), static_cast<std::int32_t>(messages.size()), &index);
        return index;
    }

    // Slots without a list get -1, and lists beyond kButton2DSlots would be dropped. The child is
    // an index within the scene of the track that makes the button live, and the result is the
    // button's index in the animation's table.
    std::int32_t AddButton(std::int32_t child, std::uint32_t flags, const std::vector<std::int32_t>& lists)
    {
        std::int32_t slots[ox::kButton2DSlots];
        for (std::int32_t s = 0; s < ox::kButton2DSlots; ++s) {
            slots[s] = s < static_cast<std::int32_t>(lists.size()) ? lists[static_cast<std::size_t>(s)] : -1;
        }
        std::int32_t index = -1;
        ox::Animation2DButtonAdd(m_animation, m_animation->buttonCount + 1, child, flags, slots, &index);
        return index;
    }

    // The new child is the last, so its index is the count less one. Children are only ever added
    // to the root, so an index handed out here stays right for the tracks built later.
    std::int32_t AddRootChild(ox::Object2D* child)
    {
        AddChild(m_root, child);
        return ox::Object2DGetChildCount(m_root) - 1;
    }

    // The scene's children: the backdrop, the objects of the sub-animations, then each screen's panel,
    // buttons and run texts, the scroll bars' segments and last the black that screens fade into.
    void AddScene()
    {
        // The backdrop has to be the first child: AddEntryState and AddBackdrop refer to it as
        // child 0.
        AddRootChild(MakeBackdrop(m_shapes));
        for (const SMenuObject& object : m_objects) {
            m_objectChildren[object.path] = AddRootChild(MakeMenuObject(m_shapes, object));
        }
        for (std::size_t i = 0; i < m_screens.size(); ++i) {
            AddScreen(m_screens[i], m_parts[i]);
        }
        // Shared panels are filled in by a second pass, so a screen may borrow the panel of one
        // listed after it. The screen it names must own its panel and not borrow one in turn.
        for (std::size_t i = 0; i < m_screens.size(); ++i) {
            if (!m_screens[i].panelOf.empty()) {
                m_parts[i].panel = m_parts[ScreenIndex(m_screens[i].panelOf)].panel;
            }
        }
        for (const SMenuObject& object : m_objects) {
            if (object.kind == EMenuObject::kScrollBar) {
                AddSegments(object);
            }
        }
        // The rectangle itself is opaque black; the root track's fades decide how much of it
        // shows, from 0 on a screen's entry to 1 when it has gone dark.
        m_overlay = AddRootChild(m_shapes.Shape("overlay", [](ox::Object2D* shape) {
            FillRect(shape, 0.0f, -kMenuHeight, kMenuWidth, kMenuHeight, SMenuColour{0, 0, 0, 255});
        }));
    }

    // A name that matches no screen gives 0, the first screen, without an error.
    std::size_t ScreenIndex(const std::string& frame) const
    {
        for (std::size_t i = 0; i < m_screens.size(); ++i) {
            if (m_screens[i].frame == frame) {
                return i;
            }
        }
        return 0;
    }

    // Only a screen that owns its panel builds one; for the others parts.panel stays -1 until
    // AddScene's second pass. Buttons and cues belong to the screen itself in both cases.
    void AddScreen(const SMenuScreen& screen, SScreenParts& parts)
    {
        if (screen.panelOf.empty()) {
            ox::Object2D* panel = ox::Scene2DCreate();
            for (const SMenuRect& box : screen.boxes) {
                // The shape's name holds the size in whole units, "box:320x200" for 320 by 200, so
                // boxes that differ only by a fraction get the same name. The position is set on
                // the result and so does not belong in the name.
                ox::Object2D* frame = m_shapes.Shape(
                    "box:" + std::to_string(static_cast<int>(box.w)) + "x" + std::to_string(static_cast<int>(box.h)),
                    [&](ox::Object2D* shape) {
                        FillFramed(shape, box.w, box.h, 1.0f, SMenuColour{70, 96, 140, 255},
                                   SMenuColour{8, 12, 20, 200});
                    });
                PlaceAt(frame, box);
                AddChild(panel, frame);
            }
            for (const SMenuText& text : screen.texts) {
                AddChild(panel, MakeScreenText(text));
            }
            parts.panel = AddRootChild(panel);
        }
        for (const SMenuButton& button : screen.buttons) {
            const std::int32_t child = AddRootChild(MakeButton(m_shapes, button));
            parts.buttonChildren.push_back(child);
            // The hover list is common to all looking buttons, while each button gets a release
            // list of its own.
            parts.buttons.push_back(AddButton(child, kLookingButton, {m_hover, List(Messages(button.release))}));
        }
        for (const SMenuCue& cue : screen.cues) {
            parts.cues.push_back(AddRootChild(MakeScreenText(cue.text)));
        }
    }

    // One button a scroll position, over its share of the bar: pressing it turns the bar's scroll mode
    // on, letting go over it posts the position and moves the bar there. Letting go elsewhere is not
    // answered: every live button not under the pointer would answer it, a hundred a bar.
    void AddSegments(const SMenuObject& bar)
    {
        const std::int32_t on = List({Message(User(bar.scrollOn))});
        std::vector<std::int32_t>& segments = m_segments[bar.path];
        for (std::int32_t position = 0; position < kMenuScrollPositions; ++position) {
            const std::int32_t child = AddRootChild(MakeHitButton(ScrollSegmentRect(bar.rect, position)));
            // Position 3 posts ScrollLabel(3) and sends the bar to keyframe 3, so the bar's own
            // track needs one keyframe for each position.
            const std::int32_t release = List(Messages({User(ScrollLabel(position)), ObjectFrame(bar.path, position)}));
            segments.push_back(AddButton(child, kScrollSegment, {on, release}));
        }
    }

    // The messages a screen posts on entry: the objects it shows stop before the menus set them (a
    // playing object sent to its last keyframe would be sent back to its first), the spawn button
    // greys away from the spawn screen, then the screen's labels, and the track holds or plays.
    std::vector<ox::Animation2DMessage> EntryMessages(const SMenuScreen& screen) const
    {
        std::vector<SMenuMessage> entry;
        for (const std::string& path : screen.objects) {
            entry.push_back(StopObject(path));
        }
        // The count check lets a set of objects without the spawn button be built: the message
        // would otherwise ask for a label that was never added.
        if (screen.frame != "frSelection" && m_objectChildren.count(kSpawnPath) != 0) {
            entry.push_back(ObjectFrame(kSpawnPath, 0));
        }
        for (const std::string& label : screen.entryLabels) {
            entry.push_back(User(label));
        }
        // A held screen stops even if playsOnEntry is set. A running screen without playsOnEntry
        // posts neither message, so the track goes on as it was.
        if (screen.kind == EMenuScreen::kHeld) {
            entry.push_back(StopRoot());
        } else if (screen.playsOnEntry) {
            entry.push_back(PlayRoot());
        }
        return Messages(entry);
    }

    // Children shown with the screen: its panel, buttons, objects and texts.
    std::vector<std::int32_t> Shown(const SMenuScreen& screen, const SScreenParts& parts) const
    {
        std::vector<std::int32_t> shown = parts.buttonChildren;
        if (parts.panel >= 0) {
            shown.push_back(parts.panel);
        }
        for (const std::string& path : screen.objects) {
            shown.push_back(m_objectChildren.at(path));
        }
        for (std::size_t c = 0; c < screen.cues.size(); ++c) {
            // A fading cue is switched on from the start because its opacity hides it until its
            // time. A cue that does not fade is on at entry only if it starts at 0; AddRun
            // switches on the later ones.
            if (screen.cues[c].fades || screen.cues[c].from == 0) {
                shown.push_back(parts.cues[c]);
            }
        }
        return shown;
    }

    // Every child a screen may show, hidden or shown on each screen's entry, so that a screen looks
    // the same however the track reached it.
    void AddEntryState(CMenuTrack& track, const SMenuScreen& screen, const SScreenParts& parts) const
    {
        // Indexed by root child, so the whole scene must exist before this is called.
        std::vector<bool> shown(static_cast<std::size_t>(ox::Object2DGetChildCount(m_root)), false);
        for (const std::int32_t child : Shown(screen, parts)) {
            shown[static_cast<std::size_t>(child)] = true;
        }
        // A shared panel is listed once for each screen that uses it; the repeats write the same
        // value again.
        std::vector<std::int32_t> switched;
        for (const auto& entry : m_objectChildren) {
            switched.push_back(entry.second);
        }
        for (const SScreenParts& other : m_parts) {
            switched.insert(switched.end(), other.buttonChildren.begin(), other.buttonChildren.end());
            switched.insert(switched.end(), other.cues.begin(), other.cues.end());
            if (other.panel >= 0) {
                switched.push_back(other.panel);
            }
        }
        const std::int32_t k = parts.entry;
        track.Show(k, 0, true);
        for (const std::int32_t child : switched) {
            track.Show(k, child, shown[static_cast<std::size_t>(child)]);
        }
        // Opacity 0 takes away the black left by the screen that faded out before; the overlay
        // stays switched on so that the later fades can be seen.
        track.Show(k, m_overlay, true);
        track.Fade(k, m_overlay, 0.0f);
        for (std::size_t c = 0; c < screen.cues.size(); ++c) {
            if (screen.cues[c].fades) {
                track.Fade(k, parts.cues[c], 0.0f);
            }
        }
    }

    void AddRun(CMenuTrack& track, const SMenuScreen& screen, const SScreenParts& parts)
    {
        const std::int32_t k = parts.entry;
        for (std::size_t c = 0; c < screen.cues.size(); ++c) {
            const SMenuCue& cue = screen.cues[c];
            const std::int32_t child = parts.cues[c];
            if (cue.fades) {
                // A fading cue from 10 to 50 gets opacity 1 at entry + 11 and 0 at entry + 50. One
                // that does not fade is switched on at entry + 10 and off at entry + 50.
                track.Fade(k + cue.from + 1, child, 1.0f);
                track.Fade(k + cue.to, child, 0.0f);
            } else {
                if (cue.from > 0) {
                    track.Show(k + cue.from, child, true);
                }
                track.Show(k + cue.to, child, false);
            }
        }
        if (screen.fadesOut) {
            // With a length of 10 the screen is half dark at entry + 9, black at entry + 10, and
            // the track stops at entry + 11.
            track.Fade(k + screen.length - 1, m_overlay, 0.5f);
            track.Fade(k + screen.length, m_overlay, 1.0f);
        }
        // The offsets count from the screen's entry. Offset 0 already carries the entry messages
        // and length + 1 the stop.
        for (const auto& [at, messages] : screen.lists) {
            track.Post(k + at, List(Messages(messages)));
        }
        // Without this stop the track would play on into the entry keyframe of the next screen.
        track.Post(k + screen.length + 1, List({Message(StopRoot())}));
    }

    void AddHeld(CMenuTrack& track, const SMenuScreen& screen, const SScreenParts& parts)
    {
        // Besides its own buttons, a held screen makes live the segments of the scroll bars it
        // shows; m_segments has no entry for other kinds of object.
        std::vector<std::int32_t> live = parts.buttons;
        for (const std::string& path : screen.objects) {
            const auto segments = m_segments.find(path);
            if (segments != m_segments.end()) {
                live.insert(live.end(), segments->second.begin(), segments->second.end());
            }
        }
        const std::int32_t k = parts.entry;
        // The entry messages hold the track on k until something plays it on. For an entry at 5
        // the buttons are set live on 5 and 6, the screen is half dark at 7, black at 8 where
        // "changeFrame" is posted, and 9 stops the track before the next screen at 10. The change
        // is thus asked for when the picture is already black.
        track.Live(k, live);
        track.Live(k + 1, live);
        track.Fade(k + 2, m_overlay, 0.5f);
        track.Fade(k + 3, m_overlay, 1.0f);
        track.Post(k + 3, List({Message(User("changeFrame"))}));
        track.Post(k + 4, List({Message(StopRoot())}));
    }

    // All screens go onto one track, added with no parent (-1, -1). It has to be added before the
    // others, which name it as their parent through kRootSub.
    bool AddRoot()
    {
        CMenuTrack track(m_keyframeCount, m_root);
        for (std::size_t i = 0; i < m_screens.size(); ++i) {
            const SMenuScreen& screen = m_screens[i];
            const SScreenParts& parts = m_parts[i];
            AddEntryState(track, screen, parts);
            track.Name(parts.entry, LabelIndex(screen.frame));
            track.Post(parts.entry, List(EntryMessages(screen)));
            if (screen.kind == EMenuScreen::kHeld) {
                AddHeld(track, screen, parts);
            } else {
                AddRun(track, screen, parts);
            }
        }
        return track.AddTo(m_animation, -1, -1);
    }

    bool AddBackdrop()
    {
        CMenuTrack track = BackdropTrack(ox::Object2DGetChild(m_root, 0));
        return track.AddTo(m_animation, kRootSub, 0);
    }

    bool AddObjects()
    {
        // The target is -1 and not a label, so one list can serve every object.
        const std::int32_t stop = List({{ox::kMessage2DStop, -1, 0, 0}});
        for (const SMenuObject& object : m_objects) {
            const std::int32_t child = m_objectChildren.at(object.path);
            CMenuTrack track = ObjectTrack(object, ox::Object2DGetChild(m_root, child));
            // Posted on the first keyframe, so that an object waits there until a message moves
            // it.
            track.Post(0, stop);
            if (object.kind == EMenuObject::kSpawn) {
                // The spawn button is set live on keyframe 1 alone. EntryMessages sends it to
                // keyframe 0 on screens other than "frSelection", where it does not answer. Its
                // child index counts within the object's own scene, not the root's.
                track.Live(1, {AddButton(kSpawnButtonChild, kLookingButton,
                                         {m_hover, List(Messages(SpawnButton().release))})});
            }
            if (!track.AddTo(m_animation, kRootSub, child)) {
                return false;
            }
        }
        return true;
    }

    // Not owned: MenuAnimationBytes creates and destroys it.
    ox::Animation2D* m_animation;
    const std::vector<SMenuScreen>& m_screens;
    const std::vector<SMenuObject>& m_objects;
    ox::Object2D* m_root = nullptr;
    CMenuShapes m_shapes;
    // Label name to the index the engine gave it, for object paths, messages and screen frames
    // alike.
    std::map<std::string, std::int32_t> m_labels;
    // Object path to its index among the root's children.
    std::map<std::string, std::int32_t> m_objectChildren;
    // Scroll bar path to its segments' indices in the button table, ordered by scroll position.
    std::map<std::string, std::vector<std::int32_t>> m_segments;
    std::vector<SScreenParts> m_parts;
    std::int32_t m_keyframeCount = 0;
    std::int32_t m_hover = -1;
    std::int32_t m_overlay = -1;
};

}  // namespace

std::vector<std::uint8_t> MenuAnimationBytes()
{
    return MenuAnimationBytes(MenuScreens(), MenuObjects());
}

// An empty result means failure: the engine did not open, the animation could not be created, or
// Build gave up.
std::vector<std::uint8_t> MenuAnimationBytes(const std::vector<SMenuScreen>& screens,
                                             const std::vector<SMenuObject>& objects)
{
    // Declared first so that it is destroyed last, after the animation, on every way out.
    const CToolkitSession session;
    if (!session.IsOpen()) {
        return {};
    }
    ox::Animation2D* animation = ox::Animation2DCreate();
    if (animation == nullptr) {
        return {};
    }
    std::vector<std::uint8_t> bytes;
    {
        // The inner block ends the builder, and the shapes it holds, before the animation is
        // destroyed.
        CMenuBuilder builder(animation, screens, objects);
        if (builder.Build()) {
            bytes = StreamBytes(
                [&](ox::Stream* stream) { return ox::Animation2DStreamWrite(animation, stream) != nullptr; });
        }
    }
    ox::Animation2DDestroy(animation);
    return bytes;
}

bool WriteMenuAnimation(const std::string& runFolder, std::string& error)
{
    const std::vector<std::uint8_t> bytes = MenuAnimationBytes();
    // Empty bytes count as a failure and stop before the write, so a failed build does not replace
    // an existing file with an empty one.
    if (bytes.empty() || !WriteBinaryFile(runFolder + "/" + kMenuAnimationPath, bytes)) {
        error = std::string("cannot write the menu animation ") + kMenuAnimationPath;
        return false;
    }
    return true;
}

}  // namespace content
