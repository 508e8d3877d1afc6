/*
 * Keeps the names of a drop on the heap behind an opaque handle. MakeDrop allocates the Drop,
 * DragQueryFileA reads from it and DragFinish deletes it, so a handle must not be used after it is
 * finished.
 */
#include "platform/win32/dropped_files.h"

#include "platform/win32/window_registry.h"

#include <cstring>

namespace {

struct Drop {
    std::vector<std::string> names;
};

Drop* DropOf(HDROP drop)
{
    return reinterpret_cast<Drop*>(drop);
}

}  // namespace

namespace win32 {

HDROP MakeDrop(const std::vector<std::string>& names)
{
    return reinterpret_cast<HDROP>(new Drop{names});
}

}  // namespace win32

void DragAcceptFiles(HWND window, BOOL accept)
{
    if (win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window)) {
        record->acceptsFiles = accept != FALSE;
    }
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size)
{
    if (!drop) {
        return 0;
    }
    const std::vector<std::string>& names = DropOf(drop)->names;
    // Has to come before the range check, which would answer 0 for this index.
    if (index == 0xFFFFFFFF) {
        return static_cast<UINT>(names.size());
    }
    if (index >= names.size()) {
        return 0;
    }
    const std::string& name = names[index];
    if (!buffer) {
        return static_cast<UINT>(name.size());
    }
    // size is unsigned, so size - 1 below would wrap to a huge limit.
    if (size == 0) {
        return 0;
    }
    // A ten-character name with size 5 copies 4 characters, puts the terminator at buffer[4] and
    // returns 4.
    const std::size_t copied = name.size() < size - 1 ? name.size() : size - 1;
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop)
{
    delete DropOf(drop);
}
