/*
 * Moves the bytes at once with pread or pwrite but holds back the result, so callers see the same
 * steps as with a real background transfer. Issue takes an idle file, runs the transfer, stores
 * the count in the file and marks it busy. PosixAsyncSync later turns that count into a new
 * position and result value, makes the file idle and notifies.
 */
#include "engine/toolkits/posix_async_transfer.h"

#include "engine/toolkits/file_functions.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_move_all.h"

#include <unistd.h>

#include <algorithm>

namespace ox {
namespace {

// Moves the bytes at the file's position with the positioned transfer (handle, buffer, bytes, offset).
template <typename Buffer, typename PositionedTransfer>
std::size_t Issue(FileSystemFile* file, Buffer* buffer, std::size_t bytes, FileSystemPendingOperation operation,
                  PositionedTransfer transfer)
{
    if (file->state != FileSystemFileState::Idle) {
        return 0;
    }
    const off_t start = static_cast<off_t>(file->position);
    // MoveAll only advances the buffer pointer, so the file offset is derived from it: after 100
    // bytes from position 4096, the next call goes to 4196.
    auto atPosition = [buffer, start, transfer](int handle, Buffer* at, std::size_t count) {
        return transfer(handle, at, count, start + (at - buffer));
    };
    int error = 0;
    const std::size_t done = MoveAll(file->handle, buffer, bytes, atPosition, error);
    FileSystemManagerGet()->lastError = static_cast<std::uint32_t>(error);
    // The bytes moved before a failure are not counted, and the position stays put.
    if (error != 0) {
        file->state = FileSystemFileState::Failed;
        return 0;
    }
    file->pending = operation;
    file->transferred = done;
    file->state = FileSystemFileState::Busy;
    return 0;
}

}  // namespace

std::size_t PosixAsyncRead(FileSystemFile* file, void* buffer, std::size_t bytes)
{
    return Issue(file, static_cast<char*>(buffer), bytes, FileSystemPendingOperation::Read, ::pread);
}

std::size_t PosixAsyncWrite(FileSystemFile* file, const void* buffer, std::size_t bytes)
{
    return Issue(file, static_cast<const char*>(buffer), bytes, FileSystemPendingOperation::Write, ::pwrite);
}

FileSystemFileState PosixAsyncSync(FileSystemFile* file, bool)
{
    if (!file->asynchronous || file->state != FileSystemFileState::Busy) {
        return file->state;
    }
    file->resultValue = static_cast<std::uint32_t>(file->size);
    if (file->pending == FileSystemPendingOperation::Read || file->pending == FileSystemPendingOperation::Write) {
        file->position += static_cast<std::int64_t>(file->transferred);
        file->size = std::max(file->size, file->position);
        file->resultValue = static_cast<std::uint32_t>(file->transferred);
        file->transferred = 0;
    }
    // Idle comes before the notification, so a callback that issues the next transfer is not
    // turned away; the state is then read again for the return.
    file->state = FileSystemFileState::Idle;
    FileSystemFNotify(file);
    return file->state;
}

}  // namespace ox
