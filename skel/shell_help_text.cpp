/*
 * Loads the help page into the menu's shared state, one allocated block per line, and keeps the
 * page's scroll position. ShellLoadHelpText drops the old text, puts up the placeholder and
 * replaces it once a file opens. The ownsLines flag tells ShellFreeHelpText whether the lines came
 * from the engine's allocator or are the static placeholder, which must not be freed.
 */
#include "skel/shell_help_text.h"

#include "engine/core/memory.h"
#include "skel/shell_menu_state.h"
#include "skel/shell_report.h"
#include "skel/shell_text_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The page's one line while no help file could be read; never freed.
char g_placeholder[] = "Cannot open help file";
constexpr const char* kHelpFiles[] = {"./readme.txt", "./win.txt"};

bool OpenHelpFile(SShellTextFile* file)
{
    // The search stops at the first path that opens, so the second is tried only when the first
    // fails.
    return std::any_of(std::begin(kHelpFiles), std::end(kHelpFiles),
                       [file](const char* path) { return ShellTextFileOpen(file, path, "r"); });
}

// Line breaks and every byte outside 32 to 127 show as spaces.
void Blank(char* piece, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(piece[i]);
        if (byte < 32 || byte > 127) {
            piece[i] = ' ';
        }
    }
}

void ReadLines(SShellTextFile* file, SShellMenuHelp& help)
{
    char piece[kShellHelpLineLength];
    while (help.count < kShellHelpLineCapacity) {
        // A length of 0 means nothing is left to read.
        const std::size_t length = ShellTextFileReadPiece(file, piece, sizeof piece);
        if (length == 0) {
            return;
        }
        Blank(piece, length);
        // One byte more than the piece, for the terminator added below.
        auto* line = static_cast<char*>(ox::MemoryAlloc(length + 1, 0));
        if (!line) {
            ShellReportError("Out of memory - not all of help loaded");
            return;
        }
        std::memcpy(line, piece, length);
        line[length] = '\0';
        // The count rises only when a line is stored, so after a failed allocation it still covers
        // valid lines only.
        help.lines[help.count++] = line;
    }
}

}  // namespace

int ShellLoadHelpText()
{
    // This must come before the placeholder goes in: it needs the old pointers, the old count and
    // the old ownsLines.
    ShellFreeHelpText();
    SShellMenuHelp& help = ShellMenu().help;
    help.lines[0] = g_placeholder;
    help.count = 1;
    SShellTextFile file{};
    if (!OpenHelpFile(&file)) {
        return 0;
    }
    // Resetting the count drops the placeholder. Ownership is set before reading, so a partly
    // loaded text is freed as well.
    help.count = 0;
    help.ownsLines = true;
    ReadLines(&file, help);
    ShellTextFileClose(&file);
    // A file that opens but yields no line gives 0 and an empty page.
    return help.count > 0 ? 1 : 0;
}

void ShellFreeHelpText()
{
    SShellMenuHelp& help = ShellMenu().help;
    if (help.ownsLines) {
        for (std::int32_t i = 0; i < help.count; ++i) {
            ox::MemoryFree(help.lines[i]);
        }
    }
    // The old pointers stay in the array, but with a count of 0 ShellHelpLine no longer returns
    // them.
    help.count = 0;
    help.ownsLines = false;
    help.top = 0;
}

std::int32_t ShellHelpLineCount()
{
    return ShellMenu().help.count;
}

const char* ShellHelpLine(std::int32_t index)
{
    const SShellMenuHelp& help = ShellMenu().help;
    return index >= 0 && index < help.count ? help.lines[index] : nullptr;
}

void ShellMenuScrollHelp(std::int32_t lines)
{
    SShellMenuHelp& help = ShellMenu().help;
    help.top = std::max(help.top + lines, 0);
}
