#pragma once

#include <cstdint>

namespace gd {

// Outcome of every archive reader and writer operation. Callers compare against these codes and may
// show the fixed text that goes with each.
enum EArchiveResult : std::uint32_t {
    kArchiveOk = 0,
    kArchiveLastResult = 1,  // asks GetArchiveResultText for the text of the last result
    kArchiveDuplicateFailed = 0x100,
    kArchiveNoFile = 0x200,
    kArchiveNoMemory = 0x300,
    kArchiveWriteFailed = 0x400,
    kArchiveNotFound = 0x500,
    kArchiveMore = 0x600,
    kArchiveCorrupt = 0x700,
    kArchiveReadFailed = 0x800,
    kArchiveArguments = 0x10000,
    kArchiveNotMemoryWriter = 0x20000,
    kArchiveMemorySize = 0x30000,
    kArchivePreviousError = 0x40000,
    kArchiveEnded = 0x50000,
    kArchiveSizeWrong = 0x60000,
    kArchivePartlyUnzipped = 0x70000,
    kArchiveMixedKinds = 0x80000,
    kArchiveNotInitialised = 0x1000000,
    kArchiveUnseekable = 0x2000000,
    kArchiveChangedMind = 0x4000000,
    kArchiveFlateFailed = 0x5000000,
};

// The fixed text of a result code ("unknown zip result code" for codes outside the table).
const char* ArchiveResultText(std::uint32_t code);

// Copies the text of a code into the buffer, at most size - 1 characters and a terminating zero;
// returns the full length of the text. A null buffer or a size of 0 copies nothing.
std::uint32_t CopyArchiveResultText(std::uint32_t code, char* buffer, std::uint32_t size);

}  // namespace gd
