// Buttons, their looks and events, and the pointer pass over the live buttons of current frames.
#include <cstring>

#include "engine/anim2d/animation2d.h"
#include "engine/anim2d/animation2d_grow.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// Reports the error and returns false, so a guard written as "bad && !Refuse()" sets the error
// exactly when the condition holds and then takes its early return. With a valid argument the call
// is skipped and no error is raised.
bool Refuse()
{
    ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
    return false;
}

// The button object of button b in a frame of sub-animation sub; null when the indexes name none.
Object2D* ButtonObject(const Animation2D* animation, std::int32_t sub, const Animation2DButton& button)
{
    Object2D* object = Animation2DSubAnimationObject(animation, sub);
    if (object == nullptr || button.child < 0 || button.child >= Object2DGetChildCount(object)) {
        return nullptr;
    }
    return Object2DGetChild(object, button.child);
}

// The looks follow the hit-area holder (child 0) in the order idle, pressed, hover, each present
// only with its flag.
void SetLooks(Object2D* object, std::uint32_t flags, const std::int32_t shows[3])
{
    const std::uint32_t lookFlags[3] = {kButton2DIdleLook, kButton2DPressedLook, kButton2DHoverLook};
    // Child 0 holds the hit areas, so the looks are counted from 1. A look without its flag takes
    // up no child: with flags for idle and hover only, idle is child 1 and hover is child 2.
    // Adding a look flag to a button therefore shifts the looks after it.
    std::int32_t child = 1;
    for (std::int32_t look = 0; look < 3; ++look) {
        if ((flags & lookFlags[look]) == 0) {
            continue;
        }
        if (child < Object2DGetChildCount(object)) {
            // Exactly 1 shows a look; any other value in a transition entry hides it.
            Object2DSetVisible(Object2DGetChild(object, child), shows[look] == 1 ? 1 : 0);
        }
        ++child;
    }
}

// One hit among the holder's children is enough. A button whose holder has no areas is never under
// the pointer.
bool PointerOver(Object2D* object, float x, float y)
{
    Object2D* holder = Object2DGetChildCount(object) > 0 ? Object2DGetChild(object, 0) : nullptr;
    for (std::int32_t i = 0; i < Object2DGetChildCount(holder); ++i) {
        if (HitArea2DContainsPoint(Object2DGetChild(holder, i), x, y) != 0) {
            return true;
        }
    }
    return false;
}

// The slot of the highest of the events among those the button handles: its rank among them.
std::int32_t SlotOf(std::uint32_t flags, std::uint32_t events)
{
    // The low four flag bits are the live and look flags, so they are masked off before they can
    // match an event.
    const std::uint32_t handled = flags & kButton2DEvents;
    const std::uint32_t shared = handled & events;
    if (shared == 0) {
        return -1;
    }
    // Something is shared at this point, so the downward search is sure to stop.
    std::uint32_t highest = 0x80000000u;
    while ((shared & highest) == 0) {
        highest >>= 1;
    }
    std::int32_t slot = 0;
    // Counts the handled events below the chosen one. If the button handles 0x10, 0x40 and 0x100
    // and the events are 0x50, the highest shared is 0x40 and one handled bit lies below it,
    // giving slot 1. With 28 event bits the rank is at most 27, within the slot array. Changing a
    // button's event flags renumbers its slots.
    for (std::uint32_t bit = 0x10; bit < highest; bit <<= 1) {
        slot += (handled & bit) != 0 ? 1 : 0;
    }
    return slot;
}

// Posts at most one list per call, even when several handled events arrive together: the highest
// one wins. Nothing is posted when no event is shared, the slot is empty or the list index is out
// of range.
void Fire(Animation2D* animation, std::int32_t sub, const Animation2DButton& button, std::uint32_t events)
{
    const std::int32_t slot = SlotOf(button.flags, events);
    if (slot < 0 || slot >= kButton2DSlots) {
        return;
    }
    const std::int32_t list = button.slots[slot];
    if (list >= 0 && list < animation->listCount) {
        // The list is posted with the button's own sub-animation as the current one, then the old
        // value is put back so that an iteration in progress keeps its place.
        const std::int32_t saved = animation->current;
        animation->current = sub;
        Animation2DPostMessageList(animation, list);
        animation->current = saved;
    }
}

// Calls visit for each live button of each sub-animation's current frame.
template <typename Visit> void ForLiveButtons(Animation2D* animation, Visit visit)
{
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        const Animation2DSubAnimation& sub = animation->subs[i];
        const std::int32_t k = sub.track.current;
        // The frame table may hold fewer entries than the track has keyframes; such a keyframe
        // simply has no buttons.
        if (k < 0 || k >= sub.frames.count) {
            continue;
        }
        const Animation2DFrameEntry& entry = sub.frames.entries[k];
        for (std::int32_t b = 0; b < entry.buttonCount; ++b) {
            const std::int32_t index = entry.buttons[b];
            // Button indexes are stored in frame entries without a check, so they are checked at
            // each use.
            if (index < 0 || index >= animation->buttonCount ||
                (animation->buttons[index].flags & kButton2DLive) == 0) {
                continue;
            }
            Object2D* object = ButtonObject(animation, i, animation->buttons[index]);
            if (object != nullptr) {
                visit(i, &animation->buttons[index], object);
            }
        }
    }
}

// Packs the four conditions into an index from 0 to 15, one for each transition entry. The pointer
// entering with the button up gives 2, pressing while over gives 8 + 2 + 1 = 11, and releasing
// while over gives 8 + 4 + 2 = 14.
std::int32_t TransitionIndex(bool wasOver, bool wasDown, bool isOver, bool isDown)
{
    return (wasOver ? 8 : 0) + (wasDown ? 4 : 0) + (isOver ? 2 : 0) + (isDown ? 1 : 0);
}

// Looks are applied on every pass, also when nothing changed, so the entries for steady states
// such as 10 (over, up) must name the right looks too.
void Transit(Animation2D* animation, std::int32_t sub, Animation2DButton* button, Object2D* object, std::int32_t index)
{
    const Animation2DTransition& entry = animation->transitions[index];
    const std::int32_t shows[3] = {entry.idle, entry.pressed, entry.hover};
    SetLooks(object, button->flags, shows);
    if ((entry.events & button->flags) != 0) {
        Fire(animation, sub, *button, entry.events);
    }
}

}  // namespace

// Appends a button with a clear state. When given, slots must hold kButton2DSlots values; null
// leaves every slot empty. The count is raised last, so a failed growth adds nothing. Growth may
// move the array, so keep the index rather than the returned pointer.
Animation2DButton* Animation2DButtonAdd(Animation2D* animation, std::int32_t id, std::int32_t child,
                                        std::uint32_t flags, const std::int32_t* slots, std::int32_t* index)
{
    if (animation == nullptr && !Refuse()) {
        return nullptr;
    }
    if (!Animation2DGrow(&animation->buttons, &animation->buttonCapacity, animation->buttonCount + 1)) {
        return nullptr;
    }
    Animation2DButton* button = &animation->buttons[animation->buttonCount];
    *button = Animation2DButton{id, child, flags, 0, {}};
    for (std::int32_t s = 0; s < kButton2DSlots; ++s) {
        button->slots[s] = slots != nullptr ? slots[s] : -1;
    }
    if (index != nullptr) {
        *index = animation->buttonCount;
    }
    animation->buttonCount += 1;
    return button;
}

Animation2DButton* Animation2DButtonGet(Animation2D* animation, std::int32_t index)
{
    if ((animation == nullptr || index < 0 || index >= animation->buttonCount) && !Refuse()) {
        return nullptr;
    }
    return &animation->buttons[index];
}

// Overwrites the entry without releasing it, so it must not own a button array yet. A null label
// name is allowed and stores -1; a name that is not found leaves the entry untouched.
bool Animation2DFrameEntryMake(Animation2D* animation, Animation2DFrameEntry* entry, const char* frameLabel,
                               std::int32_t word, std::int32_t messageList)
{
    std::int32_t label = -1;
    if (entry == nullptr ||
        (frameLabel != nullptr && Animation2DLabelFind(animation, kLabel2DFrame, frameLabel, &label) == nullptr)) {
        return Refuse();
    }
    *entry = Animation2DFrameEntry{label, word, nullptr, 0, 0, messageList};
    return true;
}

// Appends, and the order counts: a button event goes to the first button in the entry with a
// matching id.
Animation2DFrameEntry* Animation2DFrameEntryAddButton(Animation2DFrameEntry* entry, std::int32_t button,
                                                      std::int32_t* index)
{
    if (entry == nullptr && !Refuse()) {
        return nullptr;
    }
    if (!Animation2DGrow(&entry->buttons, &entry->buttonCapacity, entry->buttonCount + 1)) {
        return nullptr;
    }
    entry->buttons[entry->buttonCount] = button;
    if (index != nullptr) {
        *index = entry->buttonCount;
    }
    entry->buttonCount += 1;
    return entry;
}

void Animation2DFrameEntryRelease(Animation2DFrameEntry* entry)
{
    if (entry != nullptr) {
        MemoryFree(entry->buttons);
        // Clearing the array and both counts leaves an empty entry that can take buttons again.
        entry->buttons = nullptr;
        entry->buttonCount = 0;
        entry->buttonCapacity = 0;
    }
}

Animation2DFrameEntry* Animation2DFrameEntryCreate(Animation2D* animation, const char* frameLabel, std::int32_t word,
                                                   std::int32_t messageList)
{
    auto* entry = static_cast<Animation2DFrameEntry*>(MemoryAlloc(sizeof(Animation2DFrameEntry), kHintToolkit2DRecord));
    if (entry == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
    if (!Animation2DFrameEntryMake(animation, entry, frameLabel, word, messageList)) {
        // A refused make has not written the entry, so its buttons field holds nothing usable. It
        // is freed directly, not through Animation2DFrameEntryDestroy, which would read that
        // field.
        MemoryFree(entry);
        return nullptr;
    }
    return entry;
}

// Frees the entry itself as well, so it suits entries from Animation2DFrameEntryCreate; one held
// by value is given to Animation2DFrameEntryRelease.
void Animation2DFrameEntryDestroy(Animation2DFrameEntry* entry)
{
    Animation2DFrameEntryRelease(entry);
    MemoryFree(entry);
}

Animation2D* Animation2DUpdatePointer(Animation2D* animation, float x, float y)
{
    if (animation == nullptr && !Refuse()) {
        return nullptr;
    }
    if (animation->scene != nullptr) {
        // Brings the matrices up to date before any hit area is tested against the point.
        Scene2DUpdateMatrices(animation->scene);
    }
    const std::int32_t saved = animation->current;
    const bool down = animation->buttonState != 0;
    // Only the over condition can change here, as the same down value is passed for before and
    // after. The indexes reached are 0, 2, 8 and 10 with the button up, and 5, 7, 13 and 15 with
    // it down.
    ForLiveButtons(animation, [&](std::int32_t sub, Animation2DButton* button, Object2D* object) {
        const bool over = PointerOver(object, x, y);
        animation->current = sub;
        Transit(animation, sub, button, object,
                TransitionIndex((button->state & kButton2DOver) != 0, down, over, down));
        // Written after the transition, which needs the over bit from the previous pass.
        button->state = over ? button->state | kButton2DOver : button->state & ~kButton2DOver;
    });
    animation->current = saved;
    return animation;
}

// Does no hit test: over is what the last pointer pass stored. A press gives index 11 over the
// button and 1 off it; a release gives 14 and 4. The animation must not be null.
void Animation2DSetButtonState(Animation2D* animation, std::int32_t state)
{
    const bool wasDown = animation->buttonState != 0;
    const bool down = state != 0;
    ForLiveButtons(animation, [&](std::int32_t sub, Animation2DButton* button, Object2D* object) {
        const bool over = (button->state & kButton2DOver) != 0;
        Transit(animation, sub, button, object, TransitionIndex(over, wasDown, over, down));
        button->state = down ? button->state | kButton2DPressed : button->state & ~kButton2DPressed;
    });
    animation->buttonState = down ? 1 : 0;
}

// Looks up the button by id, not index, and only in the sub-animation's current frame. Unlike the
// pointer pass it does not ask for the live flag.
void Animation2DButtonEvent(Animation2D* animation, std::int32_t sub, std::int32_t id, std::uint32_t events)
{
    if (sub < 0 || sub >= animation->subCount) {
        return;
    }
    const Animation2DSubAnimation& record = animation->subs[sub];
    const std::int32_t k = record.track.current;
    if (k < 0 || k >= record.frames.count) {
        return;
    }
    const Animation2DFrameEntry& entry = record.frames.entries[k];
    for (std::int32_t b = 0; b < entry.buttonCount; ++b) {
        const std::int32_t index = entry.buttons[b];
        if (index >= 0 && index < animation->buttonCount && animation->buttons[index].id == id) {
            if ((animation->buttons[index].flags & events) != 0) {
                Fire(animation, sub, animation->buttons[index], events);
            }
            // The first button with the id ends the search, whether or not it handles the events.
            return;
        }
    }
}

// Goes through every keyframe, not just the current one, so buttons that appear later already show
// their idle look. Button states are left alone. The sub index is not checked here and must be
// below subCount.
void Animation2DSetInitialLooks(Animation2D* animation, std::int32_t sub)
{
    const Animation2DSubAnimation& record = animation->subs[sub];
    const std::int32_t shows[3] = {1, 0, 0};
    for (std::int32_t k = 0; k < record.frames.count; ++k) {
        const Animation2DFrameEntry& entry = record.frames.entries[k];
        for (std::int32_t b = 0; b < entry.buttonCount; ++b) {
            const std::int32_t index = entry.buttons[b];
            if (index < 0 || index >= animation->buttonCount ||
                (animation->buttons[index].flags & kButton2DLive) == 0) {
                continue;
            }
            Object2D* object = ButtonObject(animation, sub, animation->buttons[index]);
            if (object != nullptr) {
                SetLooks(object, animation->buttons[index].flags, shows);
            }
        }
    }
}

}  // namespace ox
