#pragma once

#include "engine/toolkits/file_system.h"

#include <cstddef>

// Asynchronous reads and writes of the POSIX file system. The system moves the bytes when the
// transfer is issued, at the file's position; the file stays busy and its position where it was until
// the file is next synced, which completes the transfer and reports it to the file's callback. The
// caller's buffer is therefore done with as soon as the call returns.
namespace ox {

// Both return 0, the bytes coming through the completion. A file that is not idle transfers nothing
// and keeps waiting for the operation under way; a transfer the system refuses fails the file.
std::size_t PosixAsyncRead(FileSystemFile* file, void* buffer, std::size_t bytes);
std::size_t PosixAsyncWrite(FileSystemFile* file, const void* buffer, std::size_t bytes);

// Completes the operation of a busy asynchronous file: it becomes idle and the completion is
// delivered. Nothing is ever left for the system to finish, so there is never anything to wait for.
// Any other file keeps its state. The file's state.
FileSystemFileState PosixAsyncSync(FileSystemFile* file, bool wait);

}  // namespace ox
