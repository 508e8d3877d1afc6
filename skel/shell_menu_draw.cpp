/*
 * Draws one frame of the debug menu as rows of fixed-size characters. ShellMenuRender measures the
 * charset and the frame buffer into an SPage, then hands it to DrawMenu for the entries or to
 * DrawHelp for the help page. Both send their text through Print and end with a flush of the
 * charset batch. Drawing also changes the shared menu state: the scroll positions are corrected
 * here, and a disabled current entry makes the selection move on.
 */
#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "skel/shell_immediate_2d.h"
#include "skel/shell_key_codes.h"
#include "skel/shell_menu_state.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A blank top row, a row for each of the two (MORE) lines, one entry row and a blank bottom row.
constexpr std::int32_t kFewestRows = 5;
constexpr const char* kMoreLine = " --- (MORE) --- ";

// Where the menu draws: the charset's character size and the frame buffer in pixels and text rows.
struct SPage {
    ShellCharset charset;
    std::int32_t characterWidth, characterHeight;
    std::int32_t width, height;
    std::int32_t rows;
};

// A null charset draws nothing: with a caller's own charset the menu can render although
// ShellMenuOpen has not made the selected, disabled and accent ones.
void Print(ShellCharset charset, const std::string& text, std::int32_t x, std::int32_t y, bool skipBlanks)
{
    if (charset && !text.empty()) {
        ShellCharsetCalls().printBuffered(charset, text.c_str(), x, y, skipBlanks);
    }
}

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The measuring pass uses up its argument list, so it works on a copy and the writing pass
    // takes the original.
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

// Only lengthens: text already at or past the width stays whole, so an overlong value widens its
// line instead of being cut.
void PadTo(std::string* text, std::int32_t width)
{
    if (static_cast<std::int32_t>(text->size()) < width) {
        text->append(static_cast<std::size_t>(width) - text->size(), ' ');
    }
}

std::string ValueText(const SShellMenuEntry& entry)
{
    switch (entry.iType) {
    case kShellMenuToggle:
    case kShellMenuMomentary:
        return *static_cast<const std::int32_t*>(entry.pValue) ? " On " : "Off ";
    case kShellMenuInteger: {
        const std::int32_t value = *static_cast<const std::int32_t*>(entry.pValue);
        // A value the program set outside the range has no choice text: it shows as its number.
        if (entry.ppChoices && value >= entry.minimum.integer && value <= entry.maximum.integer) {
            return Formatted("%s ", entry.ppChoices[std::int64_t{value} - entry.minimum.integer]);
        }
        return Formatted("%d ", value);
    }
    case kShellMenuFloat:
        return Formatted("%0.2f ", static_cast<double>(*static_cast<const float*>(entry.pValue)));
    default:
        return "  < ";
    }
}

// " name", the hot key in brackets from the widest name + 2 on, the value at the line's end.
std::string LineText(const SShellMenuEntry& entry)
{
    const SShellMenu& menu = ShellMenu();
    std::string line = Formatted(" %s", entry.szName);
    if (entry.iHotKey) {
        PadTo(&line, menu.widestName + 2);
        const bool functionKey = entry.iHotKey >= kShellKeyF1 && entry.iHotKey < kShellKeyF1 + 9;
        line += functionKey ? Formatted("[F%c]", '1' + (entry.iHotKey - kShellKeyF1))
                            : Formatted("[%c]", static_cast<char>(entry.iHotKey));
    }
    const std::string value = ValueText(entry);
    // With a widest name of 10 and toggles only, widestLine is 10 + 3 + 8 = 21: counted from 0,
    // "[F3]" fills columns 12 to 15 and the four characters of " On " start at 17.
    PadTo(&line, menu.widestLine - static_cast<std::int32_t>(value.size()));
    return line + value;
}

// Keeps the current entry in the window of entry rows; a window with rows to spare is pulled up by one.
void PlaceWindow(std::int32_t entryRows, std::int32_t textRows)
{
    SShellMenu& menu = ShellMenu();
    menu.firstVisible = std::clamp(menu.firstVisible, 0, std::max(menu.count - 1, 0));
    if (menu.currentIndex < menu.firstVisible) {
        menu.firstVisible = menu.currentIndex;
    } else if (menu.currentIndex > menu.firstVisible + entryRows - 1) {
        // With 6 entry rows and entry 9 current, the first row becomes entry 4, so 4 to 9 show.
        menu.firstVisible = menu.currentIndex - entryRows + 1;
    }
    const std::int32_t shown = std::min(entryRows, menu.count - menu.firstVisible);
    // Closes the gap left by removed entries, one row a frame, until at most one row is spare.
    // With 10 text rows (6 entry rows) and entries 6 to 9 of 10 showing, 4 < 5 moves the first to
    // 5; the next frame shows 5 and stops. The last entry stays in view throughout.
    if (shown < textRows - 5 && menu.firstVisible > 0) {
        --menu.firstVisible;
    }
    // This is -1 when there are no entries, so DrawMenu's row loop and its lower (MORE) line are
    // passed over.
    menu.lastVisible = std::min(menu.firstVisible + entryRows, menu.count) - 1;
}

void DrawMenu(const SPage& page)
{
    SShellMenu& menu = ShellMenu();
    // The callback may have disabled the current entry since the last frame. This comes before
    // PlaceWindow, which scrolls to currentIndex.
    if (menu.current && !ShellMenuIsEnabled(menu.current)) {
        ShellMenuSelectDown();
    }
    const std::int32_t entryRows = page.rows - 4;
    PlaceWindow(entryRows, page.rows);

    struct SRow {
        const SShellMenuEntry* entry;
        std::int32_t y;
        bool enabled;
    };
    std::vector<SRow> rows;
    for (std::int32_t index = menu.firstVisible; index <= menu.lastVisible; ++index) {
        const SShellMenuEntry* entry = ShellMenuEntryAt(index);
        // Row 0 stays blank and row 1 is for (MORE), so with 16-pixel characters the first entry
        // is at y 32.
        const std::int32_t y = (index - menu.firstVisible + 2) * page.characterHeight;
        // Asked once a row and kept: the callback is program code, and an answer that changed
        // between the passes could draw a line twice or not at all.
        rows.push_back(SRow{entry, y, ShellMenuIsEnabled(entry)});
    }
    const auto isSeparator = [](const SRow& row) { return row.entry->szName[0] == '\0'; };
    const auto isCurrent = [&menu](const SRow& row) { return row.entry == menu.current; };
    // One pass a charset, so that each charset's characters go to the batch together.
    for (const SRow& row : rows) {
        if (!isSeparator(row) && !isCurrent(row) && row.enabled) {
            Print(page.charset, LineText(*row.entry), page.characterWidth, row.y, true);
        }
    }
    // The current line does not look at the enabled answer, so it keeps the selected charset even
    // when disabled. It alone is printed with skipBlanks false, which makes its padding part of
    // the line.
    for (const SRow& row : rows) {
        if (!isSeparator(row) && isCurrent(row)) {
            Print(menu.selected, LineText(*row.entry), page.characterWidth, row.y, false);
        }
    }
    for (const SRow& row : rows) {
        if (!isSeparator(row) && !isCurrent(row) && !row.enabled) {
            Print(menu.disabled, LineText(*row.entry), page.characterWidth, row.y, true);
        }
    }
    // Printed from two characters in, below the first letters of the names; for a widestLine of 21
    // the 19 dashes end below the last characters of the values. The lower bound keeps an empty
    // menu from asking for a negative length.
    const std::string separator(
        static_cast<std::size_t>(std::clamp(menu.widestLine - 2, 0, kShellMenuSeparatorCapacity)), '-');
    for (const SRow& row : rows) {
        if (isSeparator(row)) {
            Print(menu.accent, separator, 2 * page.characterWidth, row.y, true);
        }
    }
    const std::int32_t moreX =
        (page.width - page.characterWidth * static_cast<std::int32_t>(std::char_traits<char>::length(kMoreLine))) / 2;
    if (menu.firstVisible > 0) {
        Print(menu.accent, kMoreLine, moreX, page.characterHeight, true);
    }
    // The row right below the entry rows: with 30 text rows, entries fill rows 2 to 27 and this is
    // row 28.
    if (menu.lastVisible < menu.count - 1) {
        Print(menu.accent, kMoreLine, moreX, (entryRows + 2) * page.characterHeight, true);
    }
    ShellCharsetCalls().flush();
}

// The background colour over the whole frame, drawn without depth test or texture and opaque, the
// states it changes put back afterwards.
void DrawHelpBackground(const ox::Camera& camera, const SPage& page)
{
    constexpr std::int32_t kKeptStates[] = {ox::kEngineStateZTestEnable, ox::kEngineStateZWriteEnable,
                                            ox::kEngineStateTextureRaster, ox::kEngineStateCullMode,
                                            ox::kEngineStateVertexAlphaEnable};
    constexpr std::uintptr_t kCullNone = 1;
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    // Without these calls the help text is still drawn, only with no background.
    if (!device.getRenderState || !device.setRenderState || !device.immediate2DRenderPrimitive) {
        return;
    }
    // 32-bit states fill the low half of a zeroed word; the raster state fills all of it.
    std::uintptr_t kept[std::size(kKeptStates)] = {};
    for (std::size_t i = 0; i < std::size(kKeptStates); ++i) {
        device.getRenderState(kKeptStates[i], &kept[i]);
    }
    device.setRenderState(ox::kEngineStateZTestEnable, ShellRenderStateValue(0));
    device.setRenderState(ox::kEngineStateZWriteEnable, ShellRenderStateValue(1));
    device.setRenderState(ox::kEngineStateTextureRaster, nullptr);
    device.setRenderState(ox::kEngineStateCullMode, ShellRenderStateValue(kCullNone));
    // The default background colour has alpha 0, so the rectangle must not depend on its alpha to
    // be seen.
    device.setRenderState(ox::kEngineStateVertexAlphaEnable, ShellRenderStateValue(0));

    const float z = device.zBufferNear;
    const float reciprocalW = 1.0f / camera.nearPlane;
    const std::uint32_t colour = ShellVertexColour(ShellMenu().background);
    const auto w = static_cast<float>(page.width);
    const auto h = static_cast<float>(page.height);
    // Upper left, lower left, upper right, lower right: the order in which a strip's two triangles
    // cover the whole frame.
    ox::Immediate2DVertex strip[] = {
        {0.0f, 0.0f, z, reciprocalW, colour, 0.0f, 0.0f},
        {0.0f, h, z, reciprocalW, colour, 0.0f, 0.0f},
        {w, 0.0f, z, reciprocalW, colour, 0.0f, 0.0f},
        {w, h, z, reciprocalW, colour, 0.0f, 0.0f},
    };
    device.immediate2DRenderPrimitive(ox::kPrimitiveTriangleStrip, strip, 4);
    for (std::size_t i = 0; i < std::size(kKeptStates); ++i) {
        device.setRenderState(kKeptStates[i], ShellRenderStateValue(kept[i]));
    }
}

void DrawHelp(const ox::Camera& camera, const SPage& page)
{
    DrawHelpBackground(camera, page);
    SShellMenuHelp& help = ShellMenu().help;
    help.visible = page.rows - 2;
    // Pulls back a page that would run past the end: 100 lines with 28 visible stop at top 72, and
    // a text shorter than the page starts at 0.
    if (help.count - help.top < help.visible) {
        help.top = std::max(help.count - help.visible, 0);
    }
    for (std::int32_t row = 0; row < help.visible && help.top + row < help.count; ++row) {
        Print(page.charset, help.lines[help.top + row], page.characterWidth, (row + 1) * page.characterHeight, true);
    }
    ShellCharsetCalls().flush();
}

}  // namespace

int ShellMenuRender(ox::Camera* camera, ShellCharset charset)
{
    SShellMenu& menu = ShellMenu();
    SPage page{};
    page.charset = charset ? charset : menu.normal;
    SShellCharsetDesc desc{};
    if (menu.state == kShellMenuClosed || !page.charset || !camera || !camera->frameBuffer ||
        !ShellCharsetCalls().getDesc(page.charset, &desc) || desc.height <= 0) {
        return 0;
    }
    page.characterWidth = desc.width;
    page.characterHeight = desc.height;
    page.width = camera->frameBuffer->width;
    page.height = camera->frameBuffer->height;
    page.rows = page.height / page.characterHeight;
    if (page.rows < kFewestRows) {
        return 0;
    }
    if (menu.state == kShellMenuShown) {
        DrawMenu(page);
    } else {
        DrawHelp(*camera, page);
    }
    // Comes last, because the repeated key may change the entries or the state that were just
    // drawn; the change shows in the next frame.
    ShellMenuKeyRepeat();
    return 1;
}
