#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace ox {

// Moves bytes with the system transfer (handle, buffer, bytes) until all are done, the file ends or
// the system fails; the count done. A failure leaves its error code in error.
template <typename Transfer, typename Buffer>
std::size_t MoveAll(int handle, Buffer* buffer, std::size_t bytes, Transfer transfer, int& error)
{
    std::size_t done = 0;
    while (done < bytes) {
        ssize_t moved = transfer(handle, buffer + done, bytes - done);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved < 0) {
            error = errno;
            break;
        }
        if (moved == 0) {
            break;
        }
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

}  // namespace ox
