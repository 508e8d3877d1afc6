#pragma once

#include "presentation/archive_handle.h"
#include "presentation/archive_result.h"

#include <cstdint>

namespace gd {

// Writing zip archives (the sample content's level archives are made with it). Every operation
// returns an EArchiveResult and keeps it as the writer's last result. A null handle gives
// kArchiveArguments, a reader handle kArchiveMixedKinds.

// Starts an archive in an open file (kArchiveOpenFile: target is its HANDLE, duplicated), a file by
// name, created or emptied (kArchiveFileName), or a memory block of at most size bytes
// (kArchiveMemory: the caller's block, or a new one when target is null). Null on failure.
SArchiveHandle* CreateArchiveWriter(void* target, std::uint32_t size, std::uint32_t kind);

// Adds an item named name inside the archive ("\" becomes "/") from an open file (read from its
// position, length bytes or to its end when length is 0), a file by name, a memory block of length
// bytes, or as a folder (kArchiveFolder). Items whose names end in an already compressed format's
// extension are stored, the others deflated; each carries its times in an extended-timestamp field.
std::uint32_t AddArchiveItem(SArchiveHandle* handle, const char* name, const void* source, std::uint32_t length,
                             std::uint32_t kind);

// Ends a memory archive and gives its block and length; the block lives until CloseArchiveWriter.
std::uint32_t GetArchiveMemory(SArchiveHandle* handle, void** block, std::uint32_t* length);

// Ends the archive (unless ended already), closes what the writer opened and frees the handle.
std::uint32_t CloseArchiveWriter(SArchiveHandle* handle);

// The text of a result code (kArchiveLastResult: of the writer's last result), as CopyArchiveResultText.
std::uint32_t GetArchiveWriterResultText(std::uint32_t code, char* buffer, std::uint32_t size);

}  // namespace gd
