#pragma once
// Keyframed 2D animations over a scene of 2D objects. An animation owns its scene, one
// sub-animation per animated object (a track bound to the object's children), labels, buttons and
// stored message lists. Time advances by frame boundaries, where stored messages are posted and
// processed; updating writes the keyframe state into the objects.
//
// Everything an animation read from a file names is checked before use: a file whose counts or
// indexes lie is refused whole, and a message naming a target, keyframe, label or list that does
// not exist is dropped when it is handled. Time and message processing are bounded per call, so
// that keyframes out of time order or a list that posts itself cannot hold the caller for ever.

#include <cstdint>

#include "engine/anim2d/animation2d_track.h"
#include "engine/core/stream.h"

namespace ox {

struct Animation2D;
struct Object2D;

constexpr std::uint32_t kAnimation2DExpanded = 0x1;
constexpr std::uint32_t kAnimation2DProcessing = 0x2;

constexpr std::uint32_t kSubAnimation2DStopped = 0x1;
constexpr std::uint32_t kSubAnimation2DFrameChanged = 0x2;
constexpr std::uint32_t kSubAnimation2DActive = 0x4;

// Message types.
enum Animation2DMessageType : std::int32_t {
    kMessage2DTerminator = 0,
    kMessage2DPlay = 1,
    kMessage2DStop = 2,
    kMessage2DNextFrame = 3,
    kMessage2DPreviousFrame = 4,
    kMessage2DGoToFrame = 5,
    kMessage2DGoToLabel = 6,
    kMessage2DUser = 7,
    kMessage2DPostList = 8,
    kMessage2DNothing = 9,
    kMessage2DPointerPosition = 10,
    kMessage2DPointerButton = 11,
    kMessage2DSetDefaultTarget = 12,
    kMessage2DButtonEvent = 13,
};
// Types 0 to 16 have a payload entry; no other type is read.
constexpr std::int32_t kMessage2DTypeCount = 17;

// Label types.
constexpr std::int32_t kLabel2DObject = 1;
constexpr std::int32_t kLabel2DFrame = 2;
constexpr std::int32_t kLabel2DButton = 3;
constexpr std::int32_t kLabel2DMessage = 6;

// Button flags and state.
constexpr std::uint32_t kButton2DLive = 0x1;
constexpr std::uint32_t kButton2DIdleLook = 0x2;
constexpr std::uint32_t kButton2DPressedLook = 0x4;
constexpr std::uint32_t kButton2DHoverLook = 0x8;
constexpr std::uint32_t kButton2DEvents = 0xFFFFFFF0u;
constexpr std::uint32_t kButton2DOver = 0x1;
constexpr std::uint32_t kButton2DPressed = 0x2;
constexpr std::int32_t kButton2DSlots = 32;

// Bounds that keep one call finite.
constexpr std::int32_t kAnimation2DMostBoundariesPerCall = 256;
constexpr std::int32_t kAnimation2DMostMessagesPerRun = 4096;

struct Animation2DMessage {
    std::int32_t type;
    std::int32_t target;  // a sub-animation once queued; a label index or negative in stored lists
    std::int32_t a;
    std::int32_t b;
};

struct Animation2DLabel {
    std::int32_t type;
    std::int32_t name;  // byte offset into the string table, -1 without a name
    std::int32_t data;
};

struct Animation2DButton {
    std::int32_t id;
    std::int32_t child;  // among the children of its sub-animation's object
    std::uint32_t flags;
    std::uint32_t state;
    std::int32_t slots[kButton2DSlots];  // message lists by handled event, -1 empty
};

struct Animation2DFrameEntry {
    std::int32_t label;  // a frame label, -1 none
    std::int32_t word;
    std::int32_t* buttons;  // owned
    std::int32_t buttonCount;
    std::int32_t buttonCapacity;
    std::int32_t messageList;  // -1 none
};

struct Animation2DFrameTable {
    Animation2DFrameEntry* entries;  // by keyframe index, owned
    std::int32_t count;
    std::int32_t capacity;
    std::uint32_t flags;
};

struct Animation2DSubAnimation {
    std::uint32_t flags;
    Animation2DTrack track;
    Animation2DBinding binding;
    Animation2DFrameTable frames;
    std::int32_t parent;  // 0 or less: the scene
    std::int32_t child;
};

// Not a ring: posting appends, and the queue empties back to the start once all is read.
struct Animation2DMessageQueue {
    Animation2DMessage* buffer;
    std::int32_t read;
    std::int32_t count;
    std::int32_t capacity;
};

using Animation2DMessageHandler = Animation2DMessage* (*)(Animation2D* animation, Animation2DMessage* message);

struct Animation2DTransition {
    std::uint32_t events;
    std::int32_t idle;
    std::int32_t pressed;
    std::int32_t hover;
};

struct Animation2D {
    std::uint32_t flags;
    std::int32_t header;
    Animation2DSubAnimation* subs;
    std::int32_t subCount;
    std::int32_t subCapacity;
    Animation2DLabel* labels;
    std::int32_t labelCount;
    std::int32_t labelCapacity;
    Animation2DButton* buttons;
    std::int32_t buttonCount;
    std::int32_t buttonCapacity;
    Animation2DMessage* messages;  // every list ends with a terminator
    std::int32_t messageCount;
    std::int32_t messageCapacity;
    std::int32_t* listStarts;  // each below messageCount
    std::int32_t listCount;
    std::int32_t listCapacity;
    char* strings;
    std::int32_t stringLength;
    std::int32_t stringCapacity;
    Animation2DMessageQueue queue;
    Object2D* scene;  // owned
    Animation2DMessageHandler handler;
    float pointer[2];
    std::int32_t buttonState;
    float pixelScales[3];  // 1 / raster height, 1 / raster width, view-window aspect
    std::int32_t current;  // -1 outside an iteration
    float box[4];
    Animation2DTransition transitions[16];
};

using Animation2DSubAnimationCallback = Animation2D* (*)(Animation2D* animation, Animation2DTrack* track,
                                                         Animation2DBinding* binding, void* data);

// Module: opening makes the free lists of animations, tracks and keyframes, which nothing else can be made
// without, with the sizes last set (20 entries a block, 1 block reserved, at first); closing destroys
// them, so every animation is destroyed first.
int Animation2DOpen();
void Animation2DClose();
std::int32_t Animation2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
std::int32_t Animation2DSetMessageQueueSize(std::int32_t count);

// Animations.
Animation2D* Animation2DCreate();
void Animation2DDestroy(Animation2D* animation);
Object2D* Animation2DGetScene(const Animation2D* animation);
// Takes the scene; the one held before is destroyed.
Animation2D* Animation2DSetScene(Animation2D* animation, Object2D* scene);
float* Animation2DGetBoundingBox(Animation2D* animation);
Animation2D* Animation2DSetBoundingBox(Animation2D* animation, float x, float y, float width, float height);
Animation2DSubAnimation* Animation2DGetSubAnimation(Animation2D* animation, std::int32_t index);
// The object a sub-animation animates: the scene for index 0 or less; null when the parent and
// child indexes name no object.
Object2D* Animation2DSubAnimationObject(const Animation2D* animation, std::int32_t index);
// Binds a new sub-animation to the object named by parent and child and copies the track and
// frame entries into it.
Animation2D* Animation2DAddSubAnimation(Animation2D* animation, std::int32_t parent, std::int32_t child,
                                        const Animation2DTrack* track, const Animation2DFrameEntry* entries,
                                        std::int32_t entryCount, std::int32_t* index);

// Editing forms, which play alike: expanding turns every keyframe into one record per child of its
// binding and gives the scene's children records of their own (flag 0x1); compacting turns the
// keyframes back into lists of the records that change something and moves the scene's children into
// blocks. Either rebinds every sub-animation, so pointers to the scene's objects taken before are stale.
Animation2D* Animation2DExpand(Animation2D* animation);
Animation2D* Animation2DCompact(Animation2D* animation);

// Playing.
Animation2D* Animation2DAddTime(Animation2D* animation, float dt);
Animation2D* Animation2DUpdate(Animation2D* animation);
Animation2D* Animation2DRender(Animation2D* animation);
Animation2D* Animation2DForAllSubAnimations(Animation2D* animation, Animation2DSubAnimationCallback callback,
                                            void* data);
Animation2D* Animation2DForActiveSubAnimations(Animation2D* animation, Animation2DSubAnimationCallback callback,
                                               void* data);
// Back to keyframe 0 with its frame list due, and every later child sub-animation stopped likewise
// and hidden; unless forced, only once the track has reached its end.
void Animation2DApplyEndRule(Animation2D* animation, std::int32_t index, bool forced);

// Messages.
Animation2D* Animation2DPostMessages(Animation2D* animation, const Animation2DMessage* messages, std::int32_t n);
Animation2D* Animation2DPostMessageList(Animation2D* animation, std::int32_t list);
Animation2D* Animation2DAddMessageList(Animation2D* animation, const Animation2DMessage* messages, std::int32_t n,
                                       std::int32_t* index);
const Animation2DMessage* Animation2DGetMessage(const Animation2D* animation, std::int32_t list);
Animation2D* Animation2DProcessMessages(Animation2D* animation);
Animation2D* Animation2DSetMessageHandler(Animation2D* animation, Animation2DMessageHandler handler);
Animation2DMessageHandler Animation2DGetMessageHandler(const Animation2D* animation);
Animation2DMessage* Animation2DDefaultMessageHandler(Animation2D* animation, Animation2DMessage* message);

// Labels.
Animation2DLabel* Animation2DLabelFind(Animation2D* animation, std::int32_t type, const char* name,
                                       std::int32_t* index);
Animation2DLabel* Animation2DLabelAdd(Animation2D* animation, std::int32_t type, const char* name, std::int32_t data,
                                      std::int32_t* index);
Animation2DLabel* Animation2DLabelGet(Animation2D* animation, std::int32_t index);
const char* Animation2DLabelGetName(const Animation2D* animation, const Animation2DLabel* label);

// Buttons and the pointer.
Animation2DButton* Animation2DButtonAdd(Animation2D* animation, std::int32_t id, std::int32_t child,
                                        std::uint32_t flags, const std::int32_t* slots, std::int32_t* index);
Animation2DButton* Animation2DButtonGet(Animation2D* animation, std::int32_t index);
// A frame entry for the frame label of that name; false when there is none.
bool Animation2DFrameEntryMake(Animation2D* animation, Animation2DFrameEntry* entry, const char* frameLabel,
                               std::int32_t word, std::int32_t messageList);
Animation2DFrameEntry* Animation2DFrameEntryAddButton(Animation2DFrameEntry* entry, std::int32_t button,
                                                      std::int32_t* index);
void Animation2DFrameEntryRelease(Animation2DFrameEntry* entry);
// A frame entry of its own, made as Animation2DFrameEntryMake makes one: null, with the engine error
// set, when the frame label is absent or memory ran out. Animation2DAddSubAnimation copies it; the
// maker destroys it, buttons included.
Animation2DFrameEntry* Animation2DFrameEntryCreate(Animation2D* animation, const char* frameLabel, std::int32_t word,
                                                   std::int32_t messageList);
void Animation2DFrameEntryDestroy(Animation2DFrameEntry* entry);
// The pointer pass with a point in 2D units.
Animation2D* Animation2DUpdatePointer(Animation2D* animation, float x, float y);
// The looks a button shows before any pointer has moved.
void Animation2DSetInitialLooks(Animation2D* animation, std::int32_t sub);
// Message 11: every live button of every current frame takes the new button state.
void Animation2DSetButtonState(Animation2D* animation, std::int32_t state);
// Message 13.
void Animation2DButtonEvent(Animation2D* animation, std::int32_t sub, std::int32_t id, std::uint32_t events);

// Chunk 0x1B1. The reader finds the chunk itself and checks every count and index against the
// chunk and the tables read before. A refused read destroys the animation it created; one given to
// it is left holding what was read, safe to destroy.
std::uint32_t Animation2DStreamGetSize(const Animation2D* animation);
const Animation2D* Animation2DStreamWrite(const Animation2D* animation, Stream* stream);
Animation2D* Animation2DStreamRead(Animation2D* animation, Stream* stream);

}  // namespace ox
