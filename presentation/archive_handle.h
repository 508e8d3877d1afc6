#pragma once

#include <cstdint>

namespace gd {

// What callers of the archive layer hold: a reader or a writer, told apart by the kind.
enum EArchiveHandleKind : std::uint32_t {
    kArchiveHandleReader = 1,
    kArchiveHandleWriter = 2,
};

// Where an archive or an item comes from or goes to.
enum EArchiveLocation : std::uint32_t {
    kArchiveOpenFile = 1,  // an open file (HANDLE, see archive_file.h)
    kArchiveFileName = 2,  // a file by name
    kArchiveMemory = 3,    // a memory block
    kArchiveFolder = 4,    // a folder item (writer only)
};

struct SArchiveHandle {
    std::uint32_t kind;
    void* state;
};

// The reader or writer state behind a handle of the wanted kind. Null for a null handle (refusal
// kArchiveArguments) and for a handle of the other kind (refusal kArchiveMixedKinds).
void* ArchiveHandleState(SArchiveHandle* handle, std::uint32_t kind, std::uint32_t& refusal);

}  // namespace gd
