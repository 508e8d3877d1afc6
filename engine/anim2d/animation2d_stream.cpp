// Chunk 0x1B1: the animation with its labels, scene, buttons, message lists and sub-animations.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/anim2d/animation2d.h"
#include "engine/anim2d/animation2d_grow.h"
#include "engine/anim2d/animation2d_ids.h"
#include "engine/anim2d/animation2d_payloads.h"
#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"
#include "engine/toolkit2d/chunk_body.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// Written in the button header: a word readers ignore, and the slots per button.
constexpr std::int32_t kButtonHeaderWord = 4;
// These sizes count the bytes of an entry without its variable part: a button's id, child and
// flags, a message's four fields, a label's length, type and data, and a frame's label, word,
// button count and message list. ReadCount uses the smallest sizes to test counts, and the size
// functions add up from the same values.
constexpr std::uint32_t kButtonFixedSize = 12;
constexpr std::uint32_t kMessageSize = 16;
constexpr std::uint32_t kLabelSmallest = 12;
constexpr std::uint32_t kFrameEntrySmallest = 16;
// The frame count, the parent and child, the header of the track's chunk and four bytes of its
// body.
constexpr std::uint32_t kSubAnimationSmallest = 4 + 8 + kChunkHeaderSize + 4;

// A negative count is refused, and so is one whose entries could not fit in what is left of the
// chunk even at their smallest: with 100 bytes left, 9 labels of 12 bytes would need 108. This
// keeps a false count from causing a huge allocation.
bool ReadCount(ChunkBody* body, std::int32_t* count, std::uint32_t smallest)
{
    return ChunkBodyReadInt32(body, count, 1) &&
           ((*count >= 0 && ChunkBodyHasRoom(body, static_cast<std::uint32_t>(*count), smallest)) ||
            ChunkBodyRefuse(body));
}

bool ReadLabels(ChunkBody* body, Animation2D* animation)
{
    std::int32_t count = 0;
    if (!ReadCount(body, &count, kLabelSmallest)) {
        return false;
    }
    // Each label is stored as its name's length, the name's bytes, its type and its data. The
    // bytes go straight to the end of the string pool, but stringLength moves on only once the
    // label itself is stored.
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t length = 0;
        if (!ChunkBodyReadInt32(body, &length, 1) ||
            ((length < 0 || !ChunkBodyHasRoom(body, static_cast<std::uint32_t>(length), 1)) &&
             !ChunkBodyRefuse(body)) ||
            !Animation2DGrow(&animation->strings, &animation->stringCapacity, animation->stringLength + length) ||
            !ChunkBodyReadBytes(body, animation->strings + animation->stringLength,
                                static_cast<std::uint32_t>(length))) {
            return false;
        }
        // A name must end within its own bytes.
        if (length > 0 && animation->strings[animation->stringLength + length - 1] != '\0') {
            // Later code runs strlen and strcmp on the pool, which would go on into the bytes of
            // the next name if this one had no ending zero.
            return ChunkBodyRefuse(body);
        }
        std::int32_t words[2];
        if (!ChunkBodyReadInt32(body, words, 2) ||
            !Animation2DGrow(&animation->labels, &animation->labelCapacity, animation->labelCount + 1)) {
            return false;
        }
        // The name's offset is the pool length before the name is added; a length of 0 means that
        // the label has no name and gets -1.
        animation->labels[animation->labelCount++] =
            Animation2DLabel{words[0], length > 0 ? animation->stringLength : -1, words[1]};
        animation->stringLength += length;
    }
    return true;
}

bool ReadScene(ChunkBody* body, Animation2D* animation)
{
    std::int32_t length = 0;
    if (!ChunkBodyReadInt32(body, &length, 1)) {
        return false;
    }
    // A length of 0 stands for an animation without a scene and is a success.
    if (length == 0) {
        return true;
    }
    Stream part;
    if (length < 0) {
        return ChunkBodyRefuse(body);
    }
    // The scene reader gets a stream over its own bytes only, so it cannot run on into the buttons
    // that follow.
    if (!ChunkBodySplitOff(body, static_cast<std::uint32_t>(length), &part)) {
        return false;
    }
    Object2D* scene = Scene2DStreamRead(&part);
    if (scene == nullptr) {
        body->failed = true;
        return false;
    }
    // Stored before the last check, so that after a refusal the scene still belongs to the
    // animation and is not lost.
    animation->scene = scene;
    // The scene chunk, its header included, must fill exactly the bytes it was given, or what follows would be read out
    // of step.
    return part.memory.position == part.memory.size || ChunkBodyRefuse(body);
}

bool ReadButtons(ChunkBody* body, Animation2D* animation)
{
    // The three words are the number of buttons, a word that is ignored and the number of slots
    // stored for each button.
    std::int32_t head[3];
    if (!ChunkBodyReadInt32(body, head, 3)) {
        return false;
    }
    // The record holds 32 slots.
    if (head[0] < 0 || head[2] < 0 || head[2] > kButton2DSlots) {
        return ChunkBodyRefuse(body);
    }
    // Worked out only after the slot count is known to be in range. With 8 slots a button takes 12
    // + 4 * 8 = 44 bytes.
    const std::uint32_t size = kButtonFixedSize + 4 * static_cast<std::uint32_t>(head[2]);
    if (!ChunkBodyHasRoom(body, static_cast<std::uint32_t>(head[0]), size)) {
        return false;
    }
    for (std::int32_t i = 0; i < head[0]; ++i) {
        std::int32_t fixed[3];
        std::int32_t slots[kButton2DSlots];
        // A file may store fewer slots than the record holds; the remaining ones stay at -1, which
        // means no list. The slots read cannot be checked yet, because the lists come later in the
        // chunk; ReadMessages does it.
        std::fill(slots, slots + kButton2DSlots, -1);
        if (!ChunkBodyReadInt32(body, fixed, 3) ||
            !ChunkBodyReadInt32(body, slots, static_cast<std::uint32_t>(head[2])) ||
            Animation2DButtonAdd(animation, fixed[0], fixed[1], static_cast<std::uint32_t>(fixed[2]), slots, nullptr) ==
                nullptr) {
            return false;
        }
    }
    return true;
}

// The extra bytes the payload table gives the message, checked against the chunk before they are read.
bool ReadPayload(ChunkBody* body, Animation2D* animation, Animation2DMessage* message)
{
    const std::uint32_t size = Animation2DMessagePayloadSize(animation, message);
    // The read function is called even without bytes, so one that was set without a size function
    // gets null and 0 and can still refuse the message.
    if (size == 0) {
        return Animation2DMessagePayloadRead(animation, message, nullptr, 0) || ChunkBodyRefuse(body);
    }
    // Tested before the buffer is made, so the size function's answer cannot ask for more memory
    // than the chunk has bytes left.
    if (!ChunkBodyHasRoom(body, 1, size)) {
        return false;
    }
    std::vector<std::uint8_t> bytes(size);
    return ChunkBodyReadBytes(body, bytes.data(), size) &&
           (Animation2DMessagePayloadRead(animation, message, bytes.data(), size) || ChunkBodyRefuse(body));
}

bool ReadMessages(ChunkBody* body, Animation2D* animation)
{
    std::int32_t count = 0;
    // The list starts come before the messages they point at, so their values can be checked only
    // after both have been read.
    if (!ReadCount(body, &count, 4) || !Animation2DGrow(&animation->listStarts, &animation->listCapacity, count) ||
        !ChunkBodyReadInt32(body, animation->listStarts, static_cast<std::uint32_t>(count))) {
        return false;
    }
    // Kept now, because count is used again for the messages.
    animation->listCount = count;
    if (!ReadCount(body, &count, kMessageSize) ||
        !Animation2DGrow(&animation->messages, &animation->messageCapacity, count)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        Animation2DMessage* message = &animation->messages[i];
        // Four integers are read in one go from type onwards, so the message's four fields must
        // stay 32 bits wide, next to each other and in file order.
        if (!ChunkBodyReadInt32(body, &message->type, 4)) {
            return false;
        }
        // Only types 0 to 16 have a payload entry.
        if (message->type < 0 || message->type >= kMessage2DTypeCount) {
            return ChunkBodyRefuse(body);
        }
        // The message counts as stored before its payload is read, so a read function that looks
        // at the animation finds it there.
        animation->messageCount = i + 1;
        if (!ReadPayload(body, animation, message)) {
            return false;
        }
    }
    // Each list must start at a stored message, since posting and Animation2DGetMessage index with
    // the start unchecked. With no messages at all, a list of any start is refused.
    for (std::int32_t l = 0; l < animation->listCount; ++l) {
        if (animation->listStarts[l] < 0 || animation->listStarts[l] >= animation->messageCount) {
            return ChunkBodyRefuse(body);
        }
    }
    // The buttons were read before the number of lists was known, so their slots are checked here;
    // -1 stands for no list.
    for (std::int32_t b = 0; b < animation->buttonCount; ++b) {
        for (const std::int32_t slot : animation->buttons[b].slots) {
            if (slot < -1 || slot >= animation->listCount) {
                return ChunkBodyRefuse(body);
            }
        }
    }
    return true;
}

bool InRangeOrNone(std::int32_t index, std::int32_t count)
{
    return index >= -1 && index < count;
}

bool ReadFrameTable(ChunkBody* body, Animation2D* animation, Animation2DFrameTable* frames)
{
    std::int32_t count = 0;
    if (!ReadCount(body, &count, kFrameEntrySmallest) || !Animation2DGrow(&frames->entries, &frames->capacity, count)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // Memory from Animation2DGrow is not cleared. The entry needs its null button array and
        // zero capacity before the growth below reads them, and it is counted at once so that a
        // failure halfway leaves it in the table.
        Animation2DFrameEntry* entry = &frames->entries[i];
        *entry = Animation2DFrameEntry{-1, 0, nullptr, 0, 0, -1};
        frames->count = i + 1;
        std::int32_t head[3];
        // The first two words are the label and a plain word; the third is the number of buttons,
        // each taking 4 bytes.
        if (!ChunkBodyReadInt32(body, head, 2) || !ReadCount(body, &head[2], 4) ||
            !Animation2DGrow(&entry->buttons, &entry->buttonCapacity, head[2]) ||
            !ChunkBodyReadInt32(body, entry->buttons, static_cast<std::uint32_t>(head[2])) ||
            !ChunkBodyReadInt32(body, &entry->messageList, 1)) {
            return false;
        }
        entry->label = head[0];
        entry->word = head[1];
        entry->buttonCount = head[2];
        // Label, message list and button numbers are all tested against what the animation already
        // holds, which is why labels, buttons and lists have to be read before the first
        // sub-animation.
        const bool frameLabel = entry->label == -1 || (entry->label >= 0 && entry->label < animation->labelCount &&
                                                       animation->labels[entry->label].type == kLabel2DFrame);
        if (!frameLabel || !InRangeOrNone(entry->messageList, animation->listCount)) {
            return ChunkBodyRefuse(body);
        }
        for (std::int32_t b = 0; b < entry->buttonCount; ++b) {
            if (entry->buttons[b] < 0 || entry->buttons[b] >= animation->buttonCount) {
                return ChunkBodyRefuse(body);
            }
        }
    }
    return true;
}

bool ReadSubAnimation(ChunkBody* body, Animation2D* animation)
{
    // Growing may move the array, so the pointer to the new sub-animation is taken only
    // afterwards.
    if (!Animation2DGrow(&animation->subs, &animation->subCapacity, animation->subCount + 1)) {
        return false;
    }
    const std::int32_t at = animation->subCount;
    Animation2DSubAnimation* sub = &animation->subs[at];
    // The grown memory is not cleared, and the empty frame table and binding set here are what the
    // later steps start from.
    std::memset(sub, 0, sizeof(*sub));
    sub->flags = kSubAnimation2DFrameChanged;
    sub->parent = -1;
    sub->child = -1;
    Animation2DTrackInitialize(&sub->track);
    // Counted before the rest is read, so that what a failed read has already allocated stays
    // within the animation's own records.
    animation->subCount += 1;
    std::int32_t place[2];
    if (!ReadFrameTable(body, animation, &sub->frames) || !ChunkBodyReadInt32(body, place, 2)) {
        return false;
    }
    sub->parent = place[0];
    sub->child = place[1];
    // A parent is the scene or a sub-animation read before this one.
    if (sub->parent < -1 || sub->parent >= std::max(at, 1)) {
        // For the fourth sub-animation, at = 3, parents from -1 to 2 pass. An object is then found
        // through parents already read.
        return ChunkBodyRefuse(body);
    }
    Object2D* object = Animation2DSubAnimationObject(animation, at);
    // Only the first sub-animation may be without an object; it then keeps an empty binding.
    if (object == nullptr && at > 0) {
        return ChunkBodyRefuse(body);
    }
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::uint32_t version = 0;
    if (!ChunkBodyHasRoom(body, kChunkHeaderSize, 1) ||
        StreamReadChunkHeaderInfo(body->stream, &type, &size, &version, nullptr) == 0) {
        body->failed = true;
        return false;
    }
    // The header was read straight from the stream and not through the body's own functions, so
    // the bytes left have to be counted down by hand, here and for the track below. Otherwise the
    // later room checks would allow too much.
    body->left -= kChunkHeaderSize;
    if (type != kChunkAnimation2DTrack || !ChunkVersionAccepted(version) || size > body->left) {
        return ChunkBodyRefuse(body);
    }
    body->left -= size;
    // The binding is made first, because the last check compares the track's children with those
    // of the object.
    if ((object != nullptr && Animation2DBindingInitialize(&sub->binding, object) == nullptr) ||
        Animation2DTrackStreamRead(&sub->track, body->stream, size) == nullptr) {
        body->failed = true;
        return false;
    }
    // Every child a keyframe names must be one the object has.
    return Animation2DTrackFitsBinding(&sub->track, &sub->binding) || ChunkBodyRefuse(body);
}

bool ReadBody(ChunkBody* body, Animation2D* animation)
{
    float box[4];
    // The order is that of the chunk and also of need: the sub-animations, read last, refer to the
    // labels, scene, buttons and lists. The box goes through a local array and is copied once
    // these parts have been read.
    if (!ChunkBodyReadInt32(body, &animation->header, 1) || !ChunkBodyReadReal(body, box, 4) ||
        !ReadLabels(body, animation) || !ReadScene(body, animation) || !ReadButtons(body, animation) ||
        !ReadMessages(body, animation)) {
        return false;
    }
    std::memcpy(animation->box, box, sizeof(box));
    std::int32_t count = 0;
    if (!ReadCount(body, &count, kSubAnimationSmallest)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (!ReadSubAnimation(body, animation)) {
            return false;
        }
    }
    return ChunkBodyFinish(body);
}

// Objects of sub-animations hidden, initial looks set, tracks on their first keyframe.
void Settle(Animation2D* animation)
{
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        // While a sub-animation is settled it is the current one, so any message posted without a
        // target of its own would go to it. Afterwards -1 says that none is current.
        animation->current = i;
        Animation2DSubAnimation* sub = &animation->subs[i];
        Object2D* object = Animation2DSubAnimationObject(animation, i);
        // The scene itself is left visible; only the objects standing for sub-animations inside it
        // are hidden.
        if (object != nullptr && object != animation->scene) {
            Object2DSetVisible(object, 0);
        }
        Animation2DSetInitialLooks(animation, i);
        Animation2DTrackRewind(&sub->track, &sub->binding);
        Animation2DTrackStep(&sub->track, &sub->binding, 1);
    }
    animation->current = -1;
}

// Must add up to exactly what WriteSubAnimation writes. The track's size leaves out its chunk
// header, so that is added here. Two frames with 1 and 3 buttons take 2 * 16 + 4 * 4 = 48 bytes.
std::uint32_t SubAnimationSize(const Animation2DSubAnimation& sub)
{
    std::uint32_t size = 4 + 8 + kChunkHeaderSize + Animation2DTrackStreamGetSize(&sub.track);
    for (std::int32_t i = 0; i < sub.frames.count; ++i) {
        size += kFrameEntrySmallest + 4 * static_cast<std::uint32_t>(sub.frames.entries[i].buttonCount);
    }
    return size;
}

bool WriteInt32(Stream* stream, const std::int32_t* values, std::uint32_t count)
{
    // An empty array is passed over, so its pointer may be null. The stream call takes bytes, not
    // a number of integers.
    return count == 0 || StreamWriteInt32(stream, values, count * 4) != nullptr;
}

bool WriteLabels(const Animation2D* animation, Stream* stream)
{
    if (!WriteInt32(stream, &animation->labelCount, 1)) {
        return false;
    }
    for (std::int32_t i = 0; i < animation->labelCount; ++i) {
        const Animation2DLabel& label = animation->labels[i];
        const char* name = Animation2DLabelGetName(animation, &label);
        // The ending zero is part of the length, as ReadLabels demands: "run" is stored as 4 and
        // four bytes. A label without a name writes 0 and no bytes.
        const std::int32_t length = name != nullptr ? static_cast<std::int32_t>(std::strlen(name)) + 1 : 0;
        const std::int32_t words[2] = {label.type, label.data};
        if (!WriteInt32(stream, &length, 1) || (length > 0 && StreamWrite(stream, name, length) == nullptr) ||
            !WriteInt32(stream, words, 2)) {
            return false;
        }
    }
    return true;
}

// The four fields and the bytes the payload table fills.
bool WriteMessage(const Animation2D* animation, const Animation2DMessage* message, Stream* stream)
{
    // The size function is asked here and also when the chunk's size is summed, so it must answer
    // the same both times, or the size in the header would not match the bytes written.
    const std::uint32_t size = Animation2DMessagePayloadSize(animation, message);
    std::vector<std::uint8_t> bytes(size);
    return WriteInt32(stream, &message->type, 4) &&
           Animation2DMessagePayloadWrite(animation, message, bytes.data(), size) &&
           (size == 0 || StreamWrite(stream, bytes.data(), size) != nullptr);
}

bool WriteSubAnimation(const Animation2DSubAnimation& sub, Stream* stream)
{
    // Frames, place and track follow the order in which ReadSubAnimation takes them. The binding
    // is not stored, since reading makes it again from the object.
    if (!WriteInt32(stream, &sub.frames.count, 1)) {
        return false;
    }
    for (std::int32_t i = 0; i < sub.frames.count; ++i) {
        const Animation2DFrameEntry& entry = sub.frames.entries[i];
        const std::int32_t head[3] = {entry.label, entry.word, entry.buttonCount};
        if (!WriteInt32(stream, head, 3) ||
            !WriteInt32(stream, entry.buttons, static_cast<std::uint32_t>(entry.buttonCount)) ||
            !WriteInt32(stream, &entry.messageList, 1)) {
            return false;
        }
    }
    const std::int32_t place[2] = {sub.parent, sub.child};
    return WriteInt32(stream, place, 2) && Animation2DTrackStreamWrite(&sub.track, stream) != nullptr;
}

}  // namespace

std::uint32_t Animation2DStreamGetSize(const Animation2D* animation)
{
    // The first 24 bytes are the header word, the four reals of the box and the label count. The
    // animation's own chunk header is not part of the result.
    std::uint32_t size = 4 + 16 + 4;
    for (std::int32_t i = 0; i < animation->labelCount; ++i) {
        const char* name = Animation2DLabelGetName(animation, &animation->labels[i]);
        size += kLabelSmallest + (name != nullptr ? static_cast<std::uint32_t>(std::strlen(name)) + 1 : 0);
    }
    // The scene's size already includes its chunk header, unlike the track's, so only the length
    // word is added.
    size += 4 + (animation->scene != nullptr ? Scene2DStreamGetSize(animation->scene) : 0);
    // Buttons are written with all their slots, used or not: with 32 slots each takes 12 + 4 * 32
    // = 140 bytes, after three words of header.
    size += 12 + static_cast<std::uint32_t>(animation->buttonCount) * (kButtonFixedSize + 4 * kButton2DSlots);
    size += 4 + 4 * static_cast<std::uint32_t>(animation->listCount);
    size += 4 + kMessageSize * static_cast<std::uint32_t>(animation->messageCount);
    for (std::int32_t i = 0; i < animation->messageCount; ++i) {
        size += Animation2DMessagePayloadSize(animation, &animation->messages[i]);
    }
    size += 4;
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        size += SubAnimationSize(animation->subs[i]);
    }
    return size;
}

const Animation2D* Animation2DStreamWrite(const Animation2D* animation, Stream* stream)
{
    if (animation == nullptr || stream == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    const std::int32_t sceneLength =
        animation->scene != nullptr ? static_cast<std::int32_t>(Scene2DStreamGetSize(animation->scene)) : 0;
    const std::int32_t buttonHead[3] = {animation->buttonCount, kButtonHeaderWord, kButton2DSlots};
    // The size goes out ahead of the content, so each write below must match its share in
    // Animation2DStreamGetSize. A change to one needs the same change in the other and in
    // ReadBody.
    if (StreamWriteChunkHeader(stream, kChunkAnimation2D, Animation2DStreamGetSize(animation), kChunkWriteVersion,
                               kChunkWriteBuild) == nullptr ||
        !WriteInt32(stream, &animation->header, 1) || StreamWriteReal(stream, animation->box, 16) == nullptr ||
        !WriteLabels(animation, stream) || !WriteInt32(stream, &sceneLength, 1) ||
        (animation->scene != nullptr && Scene2DStreamWrite(animation->scene, stream) == nullptr) ||
        !WriteInt32(stream, buttonHead, 3)) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < animation->buttonCount; ++i) {
        const Animation2DButton& button = animation->buttons[i];
        const std::int32_t fixed[3] = {button.id, button.child, static_cast<std::int32_t>(button.flags)};
        if (!WriteInt32(stream, fixed, 3) || !WriteInt32(stream, button.slots, kButton2DSlots)) {
            return nullptr;
        }
    }
    if (!WriteInt32(stream, &animation->listCount, 1) ||
        !WriteInt32(stream, animation->listStarts, static_cast<std::uint32_t>(animation->listCount)) ||
        !WriteInt32(stream, &animation->messageCount, 1)) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < animation->messageCount; ++i) {
        if (!WriteMessage(animation, &animation->messages[i], stream)) {
            return nullptr;
        }
    }
    if (!WriteInt32(stream, &animation->subCount, 1)) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        if (!WriteSubAnimation(animation->subs[i], stream)) {
            return nullptr;
        }
    }
    return animation;
}

Animation2D* Animation2DStreamRead(Animation2D* animation, Stream* stream)
{
    if (stream == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    ChunkBody body;
    ChunkBodyMemory memory;
    // The chunk is opened and loaded before any animation is made, so a stream with the wrong
    // chunk costs nothing to give up.
    if (!ChunkBodyOpen(&body, stream, kChunkAnimation2D, nullptr) || !ChunkBodyLoad(&body, &memory)) {
        return nullptr;
    }
    Animation2D* read = animation != nullptr ? animation : Animation2DCreate();
    if (read == nullptr) {
        return nullptr;
    }
    if (!ReadBody(&body, read)) {
        // Only an animation created here is destroyed. One passed in stays with its caller,
        // holding whatever had been read before the failure.
        if (read != animation) {
            Animation2DDestroy(read);
        }
        return nullptr;
    }
    // Settling waits for the whole body, since it needs every binding and track in place.
    Settle(read);
    return read;
}

}  // namespace ox
