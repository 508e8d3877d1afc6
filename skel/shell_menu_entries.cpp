/*
 * Keeps the menu's entries as a doubly linked list from newest to oldest and finds them by value,
 * callback or display index. The add functions check their arguments and fill a set of fields,
 * which AddEntry copies into a new block and links in front; removal unlinks and frees that block.
 * Display indices count the other way, from the oldest, and depend on menu.count matching the
 * list. Adding an entry or changing a range can also raise the shared text widths that align the
 * lines; nothing here lowers them, so they last until ShellMenuReset.
 */
#include "engine/core/memory.h"
#include "skel/shell_key_codes.h"
#include "skel/shell_menu_state.h"
#include "skel/shell_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The width of " On" and "Off"; the blank that ValueText puts after them is part of kLineMargin.
constexpr std::int32_t kToggleValueWidth = 3;
constexpr std::int32_t kTriggerValueWidth = 3;
// Room in a line for the leading space, the hot key in brackets and the gaps around the value.
constexpr std::int32_t kLineMargin = 8;

// Separators need a value to point at; nothing ever changes it.
std::int32_t g_separatorValue = 0;
// The empty first text is what ShellMenuIsSeparator recognises.
constexpr const char* kSeparatorChoices[] = {""};

std::int32_t TextWidth(const char* format, double value)
{
    return std::snprintf(nullptr, 0, format, value);
}

std::int32_t IntegerWidth(std::int32_t value)
{
    return std::snprintf(nullptr, 0, "%d", value);
}

std::int32_t ValueWidth(const SShellMenuEntry& entry)
{
    switch (entry.iType) {
    case kShellMenuInteger:
        if (entry.ppChoices) {
            std::int32_t widest = 0;
            // The counter has 64 bits, because a 32-bit one could never pass a maximum of
            // 2147483647.
            for (std::int64_t v = entry.minimum.integer; v <= entry.maximum.integer; ++v) {
                const auto length = static_cast<std::int32_t>(std::strlen(entry.ppChoices[v - entry.minimum.integer]));
                widest = std::max(widest, length);
            }
            return widest;
        }
        // No number within the range is longer than the longer of its two ends: for -100 to 5 that
        // is 4 characters.
        return std::max(IntegerWidth(entry.minimum.integer), IntegerWidth(entry.maximum.integer));
    case kShellMenuFloat:
        return std::max(TextWidth("%0.2f", entry.minimum.real), TextWidth("%0.2f", entry.maximum.real));
    case kShellMenuTrigger:
        return kTriggerValueWidth;
    default:
        return kToggleValueWidth;
    }
}

void LayOut(const SShellMenuEntry& entry)
{
    SShellMenu& menu = ShellMenu();
    // Reads widestName, which must be up to date first. A widest name of 10 and a range of 0 to
    // 100 give 10 + 3 + 8 = 21.
    menu.widestLine = std::max(menu.widestLine, menu.widestName + ValueWidth(entry) + kLineMargin);
}

// Cuts the hot key off the end of the name: "_c" (c printable) gives c, "F" and a digit 1 to 9 that
// function key.
std::int32_t TakeHotKey(char* name)
{
    const std::size_t length = std::strlen(name);
    if (length < 2) {
        return 0;
    }
    // Unsigned, so that characters above 127 pass the test against 31 as well.
    const auto last = static_cast<unsigned char>(name[length - 1]);
    std::int32_t hotKey = 0;
    // "Speed_G" becomes "Speed" with G, and "Fog F3" becomes "Fog " with its blank kept. The F
    // need not stand apart: "BUF2" turns into "BU" with F2.
    if (name[length - 2] == '_' && last > 31) {
        hotKey = last;
    } else if (name[length - 2] == 'F' && last >= '1' && last <= '9') {
        hotKey = kShellKeyF1 + (last - '1');
    }
    if (hotKey) {
        name[length - 2] = '\0';
    }
    return hotKey;
}

// Having no table is accepted: the entry then shows numbers. A table must hold maximum - minimum +
// 1 pointers, as up to that many are read here.
bool ChoicesCover(const char* const* choices, std::int32_t minimum, std::int32_t maximum)
{
    if (!choices) {
        return true;
    }
    for (std::int64_t v = minimum; v <= maximum; ++v) {
        if (!choices[v - minimum]) {
            return false;
        }
    }
    return true;
}

// The entry and its own copy of the name in one block of engine memory, linked in as the newest entry.
int AddEntry(const SShellMenuEntry& fields, const char* name)
{
    if (!ShellEngineMemoryAvailable()) {
        return 0;
    }
    const std::size_t nameBytes = std::strlen(name) + 1;
    auto* entry = static_cast<SShellMenuEntry*>(ox::MemoryAlloc(sizeof(SShellMenuEntry) + nameBytes, 0));
    if (!entry) {
        return 0;
    }
    *entry = fields;
    // Set after the copy, which would overwrite it. The name lies right behind the entry, so
    // freeing the entry frees both.
    entry->szName = reinterpret_cast<char*>(entry + 1);
    std::memcpy(entry->szName, name, nameBytes);
    entry->iHotKey = TakeHotKey(entry->szName);

    SShellMenu& menu = ShellMenu();
    entry->next = menu.newest;
    entry->previous = nullptr;
    if (menu.newest) {
        menu.newest->previous = entry;
    }
    menu.newest = entry;
    ++menu.count;
    // A new entry gets the highest display index, so an existing selection keeps its index and
    // only a menu without one needs it set.
    if (!menu.current) {
        menu.current = entry;
        menu.currentIndex = menu.count - 1;
    }

    // Measured after the hot key is cut off. A new widest name widens every line, so all entries
    // are laid out again; otherwise only the new entry can raise the line width.
    const auto nameLength = static_cast<std::int32_t>(std::strlen(entry->szName));
    if (nameLength > menu.widestName) {
        menu.widestName = nameLength;
        for (const SShellMenuEntry* e = menu.newest; e; e = e->next) {
            LayOut(*e);
        }
    } else {
        LayOut(*entry);
    }
    return 1;
}

SShellMenuEntry Fields(std::int32_t type, void* value, ShellMenuCallback callback)
{
    SShellMenuEntry fields{};
    fields.iType = type;
    fields.pValue = value;
    fields.pfnCallback = callback;
    return fields;
}

int AddSwitch(std::int32_t type, const char* name, std::int32_t* value, ShellMenuCallback callback)
{
    if (!name || !value) {
        return 0;
    }
    SShellMenuEntry fields = Fields(type, value, callback);
    fields.minimum.integer = 0;
    fields.maximum.integer = 1;
    fields.step.integer = 1;
    return AddEntry(fields, name);
}

// Starts at the newest entry, whose display index is count - 1, and counts down. When several
// entries share a value or callback, the newest is found. Without a match displayIndex is left as
// it was.
template <typename Matches> SShellMenuEntry* Find(Matches matches, std::int32_t* displayIndex)
{
    SShellMenu& menu = ShellMenu();
    std::int32_t index = menu.count - 1;
    for (SShellMenuEntry* entry = menu.newest; entry; entry = entry->next, --index) {
        if (matches(*entry)) {
            if (displayIndex) {
                *displayIndex = index;
            }
            return entry;
        }
    }
    return nullptr;
}

SShellMenuEntry* FindByValue(const void* value, std::int32_t* displayIndex = nullptr)
{
    // A null value matches nothing; otherwise it would find the triggers, whose value pointer is
    // null.
    return Find([value](const SShellMenuEntry& entry) { return value && entry.pValue == value; }, displayIndex);
}

SShellMenuEntry* FindByCallback(ShellMenuCallback callback, std::int32_t* displayIndex = nullptr)
{
    // In the same way, null must not find the entries that have no callback.
    return Find([callback](const SShellMenuEntry& entry) { return callback && entry.pfnCallback == callback; },
                displayIndex);
}

int Remove(SShellMenuEntry* entry)
{
    if (!entry) {
        return 0;
    }
    SShellMenu& menu = ShellMenu();
    if (entry->previous) {
        entry->previous->next = entry->next;
    } else {
        menu.newest = entry->next;
    }
    if (entry->next) {
        entry->next->previous = entry->previous;
    }
    ox::MemoryFree(entry);
    --menu.count;
    // Unlinking and counting down come first, since ShellMenuEntryAt walks the list by the count;
    // with the last entry gone it returns null.
    menu.current = ShellMenuEntryAt(0);
    menu.currentIndex = 0;
    return 1;
}

int Select(SShellMenuEntry* entry, std::int32_t displayIndex)
{
    if (!entry) {
        return 0;
    }
    ShellMenu().current = entry;
    ShellMenu().currentIndex = displayIndex;
    return 1;
}

}  // namespace

bool ShellMenuIsEnabled(const SShellMenuEntry* entry)
{
    return !entry->pfnCallback || entry->pfnCallback(1) != 0;
}

// Goes by the first choice text and not by the name, so an ordinary integer entry must not begin
// its choices with an empty text.
bool ShellMenuIsSeparator(const SShellMenuEntry* entry)
{
    return entry->iType == kShellMenuInteger && entry->ppChoices && entry->ppChoices[0][0] == '\0';
}

SShellMenuEntry* ShellMenuEntryAt(std::int32_t displayIndex)
{
    const SShellMenu& menu = ShellMenu();
    if (displayIndex < 0 || displayIndex >= menu.count) {
        return nullptr;
    }
    SShellMenuEntry* entry = menu.newest;
    // Index 1 of 5 entries lies three links from the newest, which has index 4.
    for (std::int32_t index = menu.count - 1; index > displayIndex; --index) {
        entry = entry->next;
    }
    return entry;
}

void ShellMenuRemoveAllEntries()
{
    SShellMenu& menu = ShellMenu();
    while (SShellMenuEntry* entry = menu.newest) {
        // The link must be read before the entry that holds it is freed.
        menu.newest = entry->next;
        ox::MemoryFree(entry);
    }
    menu.current = nullptr;
    menu.currentIndex = 0;
    menu.count = 0;
}

int ShellMenuAddToggle(const char* name, std::int32_t* value, ShellMenuCallback callback)
{
    return AddSwitch(kShellMenuToggle, name, value, callback);
}

int ShellMenuAddMomentary(const char* name, std::int32_t* value, ShellMenuCallback callback)
{
    return AddSwitch(kShellMenuMomentary, name, value, callback);
}

int ShellMenuAddInteger(const char* name, std::int32_t* value, ShellMenuCallback callback, std::int32_t minimum,
                        std::int32_t maximum, std::int32_t step, const char* const* choices)
{
    if (!name || !value || maximum < minimum || !ChoicesCover(choices, minimum, maximum)) {
        return 0;
    }
    SShellMenuEntry fields = Fields(kShellMenuInteger, value, callback);
    fields.minimum.integer = minimum;
    fields.maximum.integer = maximum;
    fields.step.integer = step;
    // Only the pointer is kept, so the table and its texts must outlive the entry or its next
    // range change.
    fields.ppChoices = choices;
    return AddEntry(fields, name);
}

int ShellMenuAddSeparator()
{
    SShellMenuEntry fields = Fields(kShellMenuInteger, &g_separatorValue, nullptr);
    fields.ppChoices = kSeparatorChoices;
    return AddEntry(fields, "");
}

int ShellMenuAddFloat(const char* name, float* value, ShellMenuCallback callback, float minimum, float maximum,
                      float step)
{
    // Written this way round to refuse NaN limits too, which a test for maximum < minimum would
    // let through.
    if (!name || !value || !(minimum <= maximum)) {
        return 0;
    }
    SShellMenuEntry fields = Fields(kShellMenuFloat, value, callback);
    fields.minimum.real = minimum;
    fields.maximum.real = maximum;
    fields.step.real = step;
    return AddEntry(fields, name);
}

int ShellMenuAddTrigger(const char* name, ShellMenuCallback callback)
{
    // A trigger has no value, so the callback is required: the entry acts through it and can be
    // found by nothing else.
    if (!name || !callback) {
        return 0;
    }
    return AddEntry(Fields(kShellMenuTrigger, nullptr, callback), name);
}

int ShellMenuRemoveEntry(const void* value)
{
    return Remove(FindByValue(value));
}

int ShellMenuRemoveEntry(ShellMenuCallback callback)
{
    return Remove(FindByCallback(callback));
}

int ShellMenuSelectEntry(const void* value)
{
    std::int32_t index = 0;
    SShellMenuEntry* entry = FindByValue(value, &index);
    return Select(entry, index);
}

int ShellMenuSelectEntry(ShellMenuCallback callback)
{
    std::int32_t index = 0;
    SShellMenuEntry* entry = FindByCallback(callback, &index);
    return Select(entry, index);
}

int ShellMenuSetFloatRange(float* value, float minimum, float maximum, float step)
{
    SShellMenuEntry* entry = FindByValue(value);
    // A null value finds no entry, so the write through it below is reached only with the pointer
    // of a float entry.
    if (!entry || entry->iType != kShellMenuFloat || !(minimum <= maximum)) {
        return 0;
    }
    entry->minimum.real = minimum;
    entry->maximum.real = maximum;
    entry->step.real = step;
    *value = std::clamp(*value, minimum, maximum);
    LayOut(*entry);
    return 1;
}

int ShellMenuSetIntegerRange(std::int32_t* value, std::int32_t minimum, std::int32_t maximum, std::int32_t step,
                             const char* const* choices)
{
    SShellMenuEntry* entry = FindByValue(value);
    // Toggles and momentary entries are accepted as well, since their value is an integer too;
    // they keep their type and go on showing On or Off.
    if (!entry || entry->iType == kShellMenuFloat || entry->iType == kShellMenuTrigger || maximum < minimum ||
        !ChoicesCover(choices, minimum, maximum)) {
        return 0;
    }
    entry->minimum.integer = minimum;
    entry->maximum.integer = maximum;
    entry->step.integer = step;
    entry->ppChoices = choices;
    *value = std::clamp(*value, minimum, maximum);
    // Can only widen the lines: a range with shorter texts leaves widestLine as it is.
    LayOut(*entry);
    return 1;
}
