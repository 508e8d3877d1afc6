#pragma once

#include <cstddef>

namespace ox {
struct FileSystemFile;
}

// Text files of the shell (help pages, preset views), opened through the file-system manager after the
// path is made native, read in pieces: a piece ends after a line break or when it holds as many bytes
// as the caller has room for, so that a longer line comes in several pieces. "\r\n" counts as one line
// break ("\n"); every other byte, NUL included, is handed over as it stands.

constexpr std::size_t kShellTextFileBufferSize = 512;

struct SShellTextFile {
    ox::FileSystemFile* file;
    char buffer[kShellTextFileBufferSize];
    std::size_t position;  // of the next byte in the buffer
    std::size_t filled;    // bytes in the buffer
};

// Opens the file in the mode; false (nothing to close) when it cannot be opened.
bool ShellTextFileOpen(SShellTextFile* text, const char* path, const char* mode);
void ShellTextFileClose(SShellTextFile* text);

// Reads the next piece of at most capacity bytes into out (no terminator added); the bytes read, 0 at
// the end of the file.
std::size_t ShellTextFileReadPiece(SShellTextFile* text, char* out, std::size_t capacity);

// Reads on to the end of the current line (after its line break, or at the end of the file).
void ShellTextFileSkipLine(SShellTextFile* text);
