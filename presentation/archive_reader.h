#pragma once

#include "presentation/archive_entry.h"
#include "presentation/archive_handle.h"
#include "presentation/archive_result.h"

#include <cstdint>

namespace gd {

// Reading zip archives: levels come as zip files. Every operation returns (or, for OpenArchive,
// stores) an EArchiveResult and keeps it as the reader's last result. A null handle gives
// kArchiveArguments, a writer handle kArchiveMixedKinds.

// Opens an archive from an open file (kArchiveOpenFile: source is its HANDLE, duplicated, and must be
// a disk file), a file name (kArchiveFileName: source is the name) or a memory block of the given
// length (kArchiveMemory: read in place, so it must outlive the handle). Null on failure.
SArchiveHandle* OpenArchive(const void* source, std::uint32_t length, std::uint32_t kind);

// The entry record of item index; index -1 gives a record whose index holds the number of items.
std::uint32_t GetArchiveItem(SArchiveHandle* handle, std::int32_t index, SArchiveEntry* entry);

// Finds an item by its full name inside the archive, with or without regard to letter case, and
// fills its index and, when asked, its entry record. Not found: index -1, the record cleared with
// index -1, kArchiveNotFound.
std::uint32_t FindArchiveItem(SArchiveHandle* handle, const char* name, bool ignoreCase, std::int32_t* index,
                              SArchiveEntry* entry);

// Unpacks item index into an open file (HANDLE), a file by name or a memory block of the given length.
// A file name is taken under the folder that was current when the archive was opened, its folders
// made as needed; a name that could lead out of that folder is refused with kArchiveNoFile (see
// ConfinedArchiveTarget).
// Into memory, kArchiveMore says that the block is full and more may follow: the next call continues
// where this one stopped, and the call that finds no more data closes the item with kArchiveOk.
std::uint32_t UnzipArchiveItem(SArchiveHandle* handle, std::int32_t index, void* target, std::uint32_t length,
                               std::uint32_t kind);

// Closes the archive and frees the handle.
std::uint32_t CloseArchive(SArchiveHandle* handle);

// True for a reader handle and for null: callers pick CloseArchive or CloseArchiveWriter by it.
bool IsArchiveReader(const SArchiveHandle* handle);

// The text of a result code (kArchiveLastResult: of the reader's last result), as CopyArchiveResultText.
std::uint32_t GetArchiveResultText(std::uint32_t code, char* buffer, std::uint32_t size);

}  // namespace gd
