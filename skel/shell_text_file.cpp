/*
 * Reads text through a small buffer, one byte at a time. Peek refills the buffer, Next builds on
 * it to merge line breaks, and the piece and skip functions only use Next. A successful open must
 * come before reading.
 */
#include "skel/shell_text_file.h"

#include "engine/toolkits/file_functions.h"
#include "skel/shell_services.h"

namespace {

constexpr int kEnd = -1;

int Peek(SShellTextFile* text)
{
    // Also true right after opening, when both are 0, so the first read fills the buffer.
    if (text->position == text->filled) {
        text->filled = ox::FileSystemFRead(text->buffer, 1, sizeof text->buffer, text->file);
        text->position = 0;
        if (text->filled == 0) {
            return kEnd;
        }
    }
    // The unsigned cast keeps a 0xFF byte distinct from kEnd, which is -1.
    return static_cast<unsigned char>(text->buffer[text->position]);
}

// The next byte, "\r\n" taken as "\n"; kEnd at the end of the file.
int Next(SShellTextFile* text)
{
    const int byte = Peek(text);
    if (byte == kEnd) {
        return kEnd;
    }
    ++text->position;
    // Peek may refill the buffer here, so a "\r\n" split across two fills is still merged. A lone
    // '\r' is returned unchanged.
    if (byte == '\r' && Peek(text) == '\n') {
        ++text->position;
        return '\n';
    }
    return byte;
}

}  // namespace

bool ShellTextFileOpen(SShellTextFile* text, const char* path, const char* mode)
{
    text->file = nullptr;
    text->position = 0;
    text->filled = 0;
    char* native = ShellMakeNativePath(path);
    if (!native) {
        return false;
    }
    text->file = ox::FileSystemFOpen(native, mode);
    ShellFreePath(native);
    return text->file != nullptr;
}

void ShellTextFileClose(SShellTextFile* text)
{
    if (text->file) {
        ox::FileSystemFClose(text->file);
    }
    text->file = nullptr;
}

std::size_t ShellTextFileReadPiece(SShellTextFile* text, char* out, std::size_t capacity)
{
    std::size_t count = 0;
    // With a capacity of 4, "abcdef\n" comes as "abcd" and then "ef\n". A capacity of 0 returns 0,
    // just like the end of the file.
    while (count < capacity) {
        const int byte = Next(text);
        if (byte == kEnd) {
            break;
        }
        out[count++] = static_cast<char>(byte);
        if (byte == '\n') {
            break;
        }
    }
    return count;
}

void ShellTextFileSkipLine(SShellTextFile* text)
{
    // If the last piece already ended in '\n', this skips the whole next line.
    int byte = Next(text);
    while (byte != kEnd && byte != '\n') {
        byte = Next(text);
    }
}
