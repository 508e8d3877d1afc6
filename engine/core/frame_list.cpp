#include "engine/core/frame_list.h"

#include "engine/core/error.h"
#include "engine/core/memory.h"

namespace ox {

namespace {

constexpr MemoryHint kHintFrameListArray = 0x4000E;

}  // namespace

// The order is that of adding a frame as: append it, add its next sibling, add its first child.
// Done without recursion: the first children still to be added wait on a stack kept at the end
// of the array itself, which never meets the appended part because appended and waiting frames
// are all distinct frames of the hierarchy.
FrameList* FrameListInitialize(FrameList* list, Frame* root)
{
    const std::int32_t count = FrameCount(root);
    auto* frames =
        static_cast<Frame**>(MemoryAlloc(sizeof(Frame*) * static_cast<std::size_t>(count), kHintFrameListArray));
    if (!frames) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    std::int32_t appended = 0;
    std::int32_t waiting = count;
    frames[appended++] = root;
    if (root->child) {
        frames[--waiting] = root->child;
    }
    while (waiting < count) {
        for (Frame* frame = frames[waiting++]; frame; frame = frame->next) {
            frames[appended++] = frame;
            if (frame->child) {
                frames[--waiting] = frame->child;
            }
        }
    }
    list->frames = frames;
    list->count = count;
    return list;
}

int FrameListFindFrame(const FrameList* list, const Frame* frame, std::int32_t* index)
{
    for (std::int32_t i = 0; i < list->count; ++i) {
        if (list->frames[i] == frame) {
            *index = i;
            return 1;
        }
    }
    return 0;
}

FrameList* FrameListDeinitialize(FrameList* list)
{
    if (list->count != 0) {
        MemoryFree(list->frames);
    }
    list->frames = nullptr;
    list->count = 0;
    return list;
}

}  // namespace ox
