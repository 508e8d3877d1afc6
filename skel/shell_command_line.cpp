/*
 * Splits in two passes over the same walker, one to count and one to copy, so the table size and
 * the entries written agree. Table and texts share one malloc block, which is why a single free
 * releases everything.
 */
#include "skel/shell_command_line.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Compared unsigned, so that bytes of UTF-8 names are never taken for separators.
bool IsSeparator(char c)
{
    return static_cast<unsigned char>(c) < '!';
}

// Walks the text, calling found(start, length) for each argument's raw extent, quotes included.
template <typename Found> void ForEachArgument(const char* text, Found found)
{
    const char* p = text;
    for (;;) {
        while (*p && IsSeparator(*p)) {
            ++p;
        }
        if (!*p) {
            return;
        }
        const char* start = p;
        bool quoted = false;
        // A quote that is never closed keeps separators in the argument up to the end of the text.
        while (*p && (quoted || !IsSeparator(*p))) {
            if (*p == '"') {
                quoted = !quoted;
            }
            ++p;
        }
        found(start, static_cast<std::size_t>(p - start));
    }
}

}  // namespace

char** ShellParseCommandLine(const char* commandLine, int* count)
{
    // A null command line counts as empty and gives a table holding only the final null.
    const char* text = commandLine ? commandLine : "";
    int arguments = 0;
    ForEachArgument(text, [&](const char*, std::size_t) { ++arguments; });

    const std::size_t tableBytes = sizeof(char*) * static_cast<std::size_t>(arguments + 1);
    // Enough because raw extents never overlap and each adds one terminator: for a "b c" that is 7
    // + 2 + 1 = 10 bytes, of which 6 are used.
    const std::size_t textBytes = std::strlen(text) + static_cast<std::size_t>(arguments) + 1;
    void* block = std::malloc(tableBytes + textBytes);
    if (!block) {
        throw std::bad_alloc();
    }
    char** table = static_cast<char**>(block);
    char* out = static_cast<char*>(block) + tableBytes;

    int index = 0;
    ForEachArgument(text, [&](const char* start, std::size_t length) {
        if (*start == '"') {
            ++start;
            --length;
        }
        // A lone quote has length 0 by now; the length test keeps the code from reading before the
        // start.
        if (length > 0 && start[length - 1] == '"') {
            --length;
        }
        std::memcpy(out, start, length);
        out[length] = '\0';
        table[index++] = out;
        out += length + 1;
    });
    table[index] = nullptr;
    if (count) {
        *count = arguments;
    }
    return table;
}

void ShellFreeCommandLine(char** arguments)
{
    std::free(arguments);
}
