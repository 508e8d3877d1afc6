// The message queue, stored message lists, labels and the default handler.
#include <cstring>

#include "engine/anim2d/animation2d.h"
#include "engine/anim2d/animation2d_grow.h"
#include "engine/core/camera.h"
#include "engine/core/error.h"
#include "engine/core/raster.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// Reports the error and returns false in every case, so that a check written as "bad && !Refuse()"
// reports once and then enters its branch, while good arguments never reach the call.
bool Refuse()
{
    ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
    return false;
}

// The value -1, used for no parent and no target, fails this test like any other number out of
// range.
bool IsSub(const Animation2D* animation, std::int32_t index)
{
    return index >= 0 && index < animation->subCount;
}

// The sub-animation a stored target names: a label of type 1 whose data is a sub-animation.
bool LabelTarget(const Animation2D* animation, std::int32_t label, std::int32_t* target)
{
    // The label's data is checked along with its type, because neither adding nor reading a label
    // tests that its data names an existing sub-animation. On false the target is left unwritten.
    if (label < 0 || label >= animation->labelCount || animation->labels[label].type != kLabel2DObject ||
        !IsSub(animation, animation->labels[label].data)) {
        return false;
    }
    *target = animation->labels[label].data;
    return true;
}

std::int32_t DefaultTargetAfter(const Animation2D* animation, const Animation2DMessage& message, std::int32_t target)
{
    // With a target field, b names the label that holds the number.
    std::int32_t number = message.b;
    // A target field of 0 or more makes b an index into the labels; an index out of range leaves
    // the default target as it was.
    if (message.target >= 0) {
        if (message.b < 0 || message.b >= animation->labelCount) {
            return target;
        }
        number = animation->labels[message.b].data;
    }
    // The field a chooses how the number is used: -1 takes it as the target itself, 0 adds it to
    // the present target, and 1 or more climbs that many parents first. With target 5, whose
    // parent is 2, a = 1 and number 1 give 3. The result is not range checked here; the default
    // handler drops messages whose target does not exist.
    if (message.a == -1) {
        return number;
    }
    if (message.a == 0) {
        return target + number;
    }
    if (message.a >= 1) {
        std::int32_t up = target;
        // The IsSub test ends the climb at the top, before a parent of -1 could be used as an
        // index.
        for (std::int32_t step = 0; step < message.a && IsSub(animation, up); ++step) {
            up = animation->subs[up].parent;
        }
        return up + number;
    }
    return target;
}

void GoToKeyframe(Animation2D* animation, std::int32_t target, std::int32_t keyframe)
{
    // The target must already be a valid index; the default handler checks it before calling.
    Animation2DSubAnimation* sub = &animation->subs[target];
    // A keyframe out of range is ignored, which makes a step back from keyframe 0 do nothing. The
    // frame changed flag is set only when the track really moves.
    if (keyframe < 0 || keyframe >= sub->track.count) {
        return;
    }
    Animation2DTrackGoToKeyframe(&sub->track, &sub->binding, keyframe);
    sub->flags |= kSubAnimation2DFrameChanged;
}

void RefreshPixelScales(Animation2D* animation)
{
    const Camera* camera = Toolkit2DGetCamera();
    // Each of these would lead to a null access or a division by zero below. With the scales at
    // zero, a pointer position message gives the point (0, 1) whatever its pixels are.
    if (camera == nullptr || camera->frameBuffer == nullptr || camera->frameBuffer->width <= 0 ||
        camera->frameBuffer->height <= 0 || camera->viewWindow.y == 0.0f) {
        animation->pixelScales[0] = animation->pixelScales[1] = animation->pixelScales[2] = 0.0f;
        return;
    }
    animation->pixelScales[0] = 1.0f / static_cast<float>(camera->frameBuffer->height);
    animation->pixelScales[1] = 1.0f / static_cast<float>(camera->frameBuffer->width);
    animation->pixelScales[2] = camera->viewWindow.x / camera->viewWindow.y;
}

bool NeedsTarget(std::int32_t type)
{
    // For the types from kMessage2DUser to kMessage2DPointerButton the default handler skips the
    // target check and leaves sub null, so a case that uses sub must belong to a type outside that
    // range.
    return type < kMessage2DUser || type > kMessage2DPointerButton;
}

}  // namespace

Animation2D* Animation2DPostMessages(Animation2D* animation, const Animation2DMessage* messages, std::int32_t n)
{
    if ((animation == nullptr || n < 0 || (n > 0 && messages == nullptr)) && !Refuse()) {
        return nullptr;
    }
    Animation2DMessageQueue* queue = &animation->queue;
    // Posting is all or nothing. Room is measured from count, the end of the written part, so
    // slots already read are free again only when the queue has run empty. Messages that only set
    // the default target are counted in n too, though they take no slot.
    if (n > queue->capacity - queue->count) {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DIndexOutOfRange);
        return nullptr;
    }
    // The default target starts from the current sub-animation on each call, and a change made by
    // one message holds for the later messages of the same call only.
    std::int32_t target = animation->current;
    for (std::int32_t i = 0; i < n; ++i) {
        const Animation2DMessage& message = messages[i];
        if (message.type == kMessage2DSetDefaultTarget) {
            target = DefaultTargetAfter(animation, message, target);
            continue;
        }
        // The target field changes its meaning here: in a posted message it is a label index, in a
        // queued one a sub-animation index. With current 2, a message with target -1 is queued for
        // 2, and one with target 4 for whatever label 4 names.
        Animation2DMessage queued = message;
        queued.target = target;
        if (message.target >= 0 && !LabelTarget(animation, message.target, &queued.target)) {
            // A label naming no sub-animation: the message goes nowhere.
            queued.target = -1;
        }
        queue->buffer[queue->count++] = queued;
    }
    return animation;
}

Animation2D* Animation2DPostMessageList(Animation2D* animation, std::int32_t list)
{
    if ((animation == nullptr || list < 0 || list >= animation->listCount) && !Refuse()) {
        return nullptr;
    }
    const std::int32_t start = animation->listStarts[list];
    std::int32_t end = start;
    // A list without its terminator ends with the stored messages.
    while (end < animation->messageCount && animation->messages[end].type != kMessage2DTerminator) {
        ++end;
    }
    // The terminator itself is not posted. Since the whole list goes in one call, its default
    // target messages act on the rest of the list.
    return Animation2DPostMessages(animation, animation->messages + start, end - start);
}

Animation2D* Animation2DAddMessageList(Animation2D* animation, const Animation2DMessage* messages, std::int32_t n,
                                       std::int32_t* index)
{
    if ((animation == nullptr || n < 0 || (n > 0 && messages == nullptr)) && !Refuse()) {
        return nullptr;
    }
    // Both arrays grow before anything is written, so a failure leaves the stored lists as they
    // were. The extra entry is for the terminator.
    if (!Animation2DGrow(&animation->messages, &animation->messageCapacity, animation->messageCount + n + 1) ||
        !Animation2DGrow(&animation->listStarts, &animation->listCapacity, animation->listCount + 1)) {
        return nullptr;
    }
    // With 5 messages stored and n = 2, the list starts at 5, its terminator lands at 7 and
    // messageCount becomes 8.
    animation->listStarts[animation->listCount] = animation->messageCount;
    if (n > 0) {
        std::memcpy(animation->messages + animation->messageCount, messages, n * sizeof(Animation2DMessage));
    }
    animation->messageCount += n;
    animation->messages[animation->messageCount++] = Animation2DMessage{kMessage2DTerminator, -1, -1, -1};
    if (index != nullptr) {
        *index = animation->listCount;
    }
    animation->listCount += 1;
    return animation;
}

const Animation2DMessage* Animation2DGetMessage(const Animation2D* animation, std::int32_t list)
{
    if ((animation == nullptr || list < 0 || list >= animation->listCount) && !Refuse()) {
        return nullptr;
    }
    // The pointer leads into the shared message array, which may move when another list is added,
    // so it should not be kept across that.
    return animation->messages + animation->listStarts[list];
}

Animation2D* Animation2DProcessMessages(Animation2D* animation)
{
    if (animation == nullptr && !Refuse()) {
        return nullptr;
    }
    // A handler that calls this again returns at once; whatever it posted is taken up by the run
    // already under way.
    if ((animation->flags & kAnimation2DProcessing) != 0) {
        return animation;
    }
    animation->flags |= kAnimation2DProcessing;
    // The scales are taken anew for each run, so pointer messages follow a changed camera or frame
    // buffer size.
    RefreshPixelScales(animation);
    Animation2DMessageQueue* queue = &animation->queue;
    // A list that posts itself refills the queue as it empties: the run stops at the cap and what
    // is left stays queued for the next run.
    for (std::int32_t handled = 0; queue->read < queue->count && handled < kAnimation2DMostMessagesPerRun; ++handled) {
        // The message is copied out because the handler may post, and after the reset below new
        // messages are written from slot 0, over the one being handled. The reset comes before the
        // handler so that its posts find the whole buffer free.
        Animation2DMessage message = queue->buffer[queue->read++];
        if (queue->read == queue->count) {
            queue->read = 0;
            queue->count = 0;
        }
        // A handler shows success by returning the very message it was given. Anything else ends
        // the run with null; the refused message is already off the queue and the ones after it
        // stay.
        if (animation->handler(animation, &message) != &message) {
            animation->flags &= ~kAnimation2DProcessing;
            return nullptr;
        }
    }
    animation->flags &= ~kAnimation2DProcessing;
    return animation;
}

Animation2D* Animation2DSetMessageHandler(Animation2D* animation, Animation2DMessageHandler handler)
{
    if ((animation == nullptr || handler == nullptr) && !Refuse()) {
        return nullptr;
    }
    animation->handler = handler;
    return animation;
}

Animation2DMessageHandler Animation2DGetMessageHandler(const Animation2D* animation)
{
    return animation != nullptr ? animation->handler : nullptr;
}

Animation2DMessage* Animation2DDefaultMessageHandler(Animation2D* animation, Animation2DMessage* message)
{
    if (animation == nullptr || message == nullptr) {
        Refuse();
        return nullptr;
    }
    const std::int32_t type = message->type;
    // Null makes Animation2DProcessMessages stop. Default target messages are used up while
    // posting, so one arriving here did not come through Animation2DPostMessages.
    if (type <= kMessage2DTerminator || type > kMessage2DButtonEvent || type == kMessage2DSetDefaultTarget) {
        return nullptr;
    }
    // A message for a sub-animation that does not exist is dropped; processing goes on.
    if (NeedsTarget(type) && !IsSub(animation, message->target)) {
        return message;
    }
    Animation2DSubAnimation* sub = NeedsTarget(type) ? &animation->subs[message->target] : nullptr;
    switch (type) {
    case kMessage2DPlay:
        sub->flags &= ~kSubAnimation2DStopped;
        break;
    case kMessage2DStop:
        sub->flags |= kSubAnimation2DStopped;
        break;
    case kMessage2DNextFrame:
        GoToKeyframe(animation, message->target, sub->track.next);
        break;
    case kMessage2DPreviousFrame:
        GoToKeyframe(animation, message->target, sub->track.current - 1);
        break;
    case kMessage2DGoToFrame:
        GoToKeyframe(animation, message->target, message->a);
        break;
    case kMessage2DGoToLabel:
        // Only a frame label's data is a keyframe number, so a label of another type is ignored
        // without an error.
        if (message->a >= 0 && message->a < animation->labelCount &&
            animation->labels[message->a].type == kLabel2DFrame) {
            GoToKeyframe(animation, message->target, animation->labels[message->a].data);
        }
        break;
    case kMessage2DPostList:
        // Tested here first, so that a list number out of range is passed over without an error
        // report.
        if (message->a >= 0 && message->a < animation->listCount) {
            Animation2DPostMessageList(animation, message->a);
        }
        break;
    case kMessage2DPointerPosition:
        // Pixels become a height-up position, with x widened by the view window's aspect. For a
        // 640 by 480 buffer and an aspect of 4/3, a = 320 gives about 0.667 and b = 120 gives
        // 0.75.
        animation->pointer[0] = static_cast<float>(message->a) * animation->pixelScales[1] * animation->pixelScales[2];
        animation->pointer[1] = 1.0f - static_cast<float>(message->b) * animation->pixelScales[0];
        Animation2DUpdatePointer(animation, animation->pointer[0], animation->pointer[1]);
        break;
    case kMessage2DPointerButton:
        Animation2DSetButtonState(animation, message->a);
        break;
    case kMessage2DButtonEvent:
        Animation2DButtonEvent(animation, message->target, message->a, static_cast<std::uint32_t>(message->b));
        break;
    default:
        break;
    }
    return message;
}

Animation2DLabel* Animation2DLabelFind(Animation2D* animation, std::int32_t type, const char* name, std::int32_t* index)
{
    if ((animation == nullptr || name == nullptr) && !Refuse()) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < animation->labelCount; ++i) {
        const Animation2DLabel& label = animation->labels[i];
        // A name is an offset into the string pool and -1 when there is none, so nameless labels
        // are never found. Labels of different types may share a name; of equal ones the first is
        // returned.
        if (label.type == type && label.name >= 0 && std::strcmp(animation->strings + label.name, name) == 0) {
            if (index != nullptr) {
                *index = i;
            }
            return &animation->labels[i];
        }
    }
    return nullptr;
}

Animation2DLabel* Animation2DLabelAdd(Animation2D* animation, std::int32_t type, const char* name, std::int32_t data,
                                      std::int32_t* index)
{
    if (animation == nullptr && !Refuse()) {
        return nullptr;
    }
    std::int32_t offset = -1;
    if (name != nullptr) {
        const std::int32_t length = static_cast<std::int32_t>(std::strlen(name)) + 1;
        if (!Animation2DGrow(&animation->strings, &animation->stringCapacity, animation->stringLength + length)) {
            return nullptr;
        }
        // An offset is stored, not a pointer, because the pool may move as it grows. With 10 bytes
        // in use, "walk" is put at 10 and the length becomes 15, its ending zero included.
        offset = animation->stringLength;
        std::memcpy(animation->strings + offset, name, length);
        animation->stringLength += length;
    }
    if (!Animation2DGrow(&animation->labels, &animation->labelCapacity, animation->labelCount + 1)) {
        return nullptr;
    }
    animation->labels[animation->labelCount] = Animation2DLabel{type, offset, data};
    if (index != nullptr) {
        *index = animation->labelCount;
    }
    // The pointer holds until the label array grows; the index stays good for longer.
    return &animation->labels[animation->labelCount++];
}

Animation2DLabel* Animation2DLabelGet(Animation2D* animation, std::int32_t index)
{
    // No error is reported here, so a caller can probe with an index that may be out of range.
    if (animation == nullptr || index < 0 || index >= animation->labelCount) {
        return nullptr;
    }
    return &animation->labels[index];
}

const char* Animation2DLabelGetName(const Animation2D* animation, const Animation2DLabel* label)
{
    if (animation == nullptr || label == nullptr || label->name < 0 || label->name >= animation->stringLength) {
        return nullptr;
    }
    return animation->strings + label->name;
}

}  // namespace ox
