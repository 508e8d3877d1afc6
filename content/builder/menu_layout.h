#pragma once
// What the menu animation shows and posts, as plain data: every screen with its texts, buttons and the
// labels they post, the animated objects the menus address by path, and the names of every label the
// menus look up. Positions are design pixels of a 1024 x 768 screen from its top-left corner, y down;
// the animation builder turns them into the scene's units (y up, the bottom edge at -768).

#include "presentation/ui/menu_labels.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace content {

constexpr float kMenuWidth = 1024.0f;
constexpr float kMenuHeight = 768.0f;
// Every track of the menu steps at this one interval, so that a boundary of the track that sets the
// pace of a call falls on every keyframe and no keyframe's messages are stepped over.
constexpr float kMenuKeyframeSeconds = 0.125f;
constexpr std::int32_t kMenuScrollPositions = gd::kScrollLabelCount;

struct SMenuRect {
    float x;
    float y;  // top edge, from the top of the screen
    float w;
    float h;
};

// A stored message by names; the builder turns names into label indexes.
enum class EMenuMove {
    kUser,         // a user message naming a message label
    kPlayRoot,     // the screens' track plays on
    kStopRoot,     // the screens' track holds
    kStopObject,   // the object's track holds
    kObjectFrame,  // the object shows one of its keyframes
};

struct SMenuMessage {
    EMenuMove move;
    std::string name;  // the message label or the object path
    std::int32_t keyframe;
};

SMenuMessage User(const std::string& label);
SMenuMessage PlayRoot();
SMenuMessage StopRoot();
SMenuMessage StopObject(const std::string& path);
SMenuMessage ObjectFrame(const std::string& path, std::int32_t keyframe);

enum class EMenuLook {
    kWide,     // a menu entry
    kSmall,    // a small command
    kTextBox,  // an empty box the menus write into
};

struct SMenuButton {
    std::string caption;  // empty: none
    SMenuRect rect;
    EMenuLook look;
    std::vector<SMenuMessage> release;
};

enum class EMenuFont {
    kCaption,  // "Pakenham16"
    kTitle,    // "muffinship"
    kBody,     // "gunship12"
};

struct SMenuText {
    std::string text;
    EMenuFont font;
    float height;
    float x;         // the left end, or the middle of a centred text
    float baseline;  // from the top of the screen
    bool centred;
    bool dim;
};

// A text of a run, shown from one of its keyframes to another: faded in and out over one keyframe each,
// or switched on and off.
struct SMenuCue {
    SMenuText text;
    std::int32_t from;
    std::int32_t to;
    bool fades;
};

enum class EMenuScreen {
    kHeld,  // waits for a button, then fades out to the next screen
    kRun,   // plays its keyframes through
};

struct SMenuScreen {
    std::string frame;
    EMenuScreen kind;
    std::vector<std::string> entryLabels;
    std::vector<SMenuText> texts;
    std::vector<SMenuRect> boxes;  // outlined areas the menus draw into
    std::vector<SMenuButton> buttons;
    std::vector<std::string> objects;  // object paths shown with the screen
    std::string panelOf;               // another screen whose panel this one shows; empty for its own
    // Runs: keyframes after the entry, the lists posted at some of them, the texts, the fade to black
    // over the last two, and whether entering the run starts the track.
    std::int32_t length;
    std::vector<std::pair<std::int32_t, std::vector<SMenuMessage>>> lists;
    std::vector<SMenuCue> cues;
    bool fadesOut;
    bool playsOnEntry;
};

enum class EMenuObject {
    kCheck,      // off, on
    kScrollBar,  // one keyframe a scroll position
    kVehicle,    // light, medium, heavy
    kSpawn,      // greyed, live
};

struct SMenuObject {
    std::string path;
    EMenuObject kind;
    SMenuRect rect;
    std::string scrollOn;  // scroll bars: the label of pressing a segment
};

const std::vector<SMenuScreen>& MenuScreens();
const std::vector<SMenuObject>& MenuObjects();
// The message labels: the menus' names, then the scroll positions "onScrollbar001" to "onScrollbar100".
const std::vector<std::string>& MenuMessageLabels();
std::string ScrollLabel(std::int32_t position);
// The spawn button, which lives in the spawn object's live keyframe.
const SMenuButton& SpawnButton();

}  // namespace content
