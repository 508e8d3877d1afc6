/*
 * Keeps fonts by name in one linked list, so that a font asked for again is not read again.
 * Font2DFindOrRead is the main path: it looks in the list, reads the font on a miss and adds it.
 * Each entry comes from the record pool and owns a copy of its name. Removing an entry leaves its
 * font alive, while emptying the cache destroys the fonts too. The list must be emptied before the
 * pool closes, because its entries live in the pool.
 */
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/image_formats.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/record_pool.h"
#include "engine/toolkit2d/text_copy.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// Newest first.
Font2DCacheEntry* cache = nullptr;
RecordPool entries{sizeof(Font2DCacheEntry), 16, 1, nullptr};

// The entry must already be unlinked. Its font is not touched.
void FreeEntry(Font2DCacheEntry* entry)
{
    MemoryFree(entry->name);
    RecordPoolFree(&entries, entry);
}

Font2DCacheEntry* FindEntry(const char* name)
{
    for (Font2DCacheEntry* entry = cache; entry != nullptr; entry = entry->next) {
        if (std::strcmp(entry->name, name) == 0) {
            return entry;
        }
    }
    return nullptr;
}

}  // namespace

int Font2DCacheOpen()
{
    Font2DCacheClose();
    return RecordPoolOpen(&entries) ? 1 : 0;
}

void Font2DCacheClose()
{
    Font2DCacheEmpty();
    RecordPoolClose(&entries);
}

std::int32_t Font2DSetCacheFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    return RecordPoolSetParams(&entries, entriesPerBlock, blocksToReserve);
}

Font2D* Font2DCacheFind(const char* name)
{
    Font2DCacheEntry* entry = name != nullptr ? FindEntry(name) : nullptr;
    return entry != nullptr ? entry->font : nullptr;
}

// Names are not checked for duplicates: FindEntry meets the newest entry first, so it hides older
// ones of the same name. On failure the caller still owns the font.
Font2DCacheEntry* Font2DCacheAdd(Font2D* font, const char* name)
{
    if (font == nullptr || name == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    auto* entry = static_cast<Font2DCacheEntry*>(RecordPoolAlloc(&entries));
    if (entry == nullptr) {
        return nullptr;
    }
    char* copy = Toolkit2DCopyText(name);
    if (copy == nullptr) {
        RecordPoolFree(&entries, entry);
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
    *entry = Font2DCacheEntry{copy, font, cache};
    cache = entry;
    return entry;
}

int Font2DCacheRemove(Font2D* font)
{
    // Walking the links rather than the entries lets the head and the middle be unlinked alike.
    // Only the newest entry of the font goes.
    for (Font2DCacheEntry** link = &cache; *link != nullptr; link = &(*link)->next) {
        Font2DCacheEntry* entry = *link;
        if (entry->font == font) {
            *link = entry->next;
            FreeEntry(entry);
            return 1;
        }
    }
    return 0;
}

void Font2DCacheEmpty()
{
    while (cache != nullptr) {
        Font2DCacheEntry* entry = cache;
        // Unlinked before its font is destroyed, so the list holds no entry with a dead font.
        cache = entry->next;
        Font2DDestroy(entry->font);
        FreeEntry(entry);
    }
}

Font2DCacheEntry* Font2DFindOrRead(const char* name)
{
    if (name == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    if (Font2DCacheEntry* entry = FindEntry(name)) {
        return entry;
    }
    // The image search path is kept whole, however long the game's folder list makes it.
    const char* current = ImageGetPath();
    // Copied because reading a metrics font sets the image path to the font folders.
    char* saved = Toolkit2DCopyText(current != nullptr ? current : "");
    if (saved == nullptr) {
        return nullptr;
    }
    Font2D* font = Font2DRead(name);
    ImageSetPath(saved);
    MemoryFree(saved);
    if (font == nullptr) {
        return nullptr;
    }
    Font2DCacheEntry* entry = Font2DCacheAdd(font, name);
    if (entry == nullptr) {
        // No entry took the font, so it would leak here.
        Font2DDestroy(font);
    }
    return entry;
}

}  // namespace ox
