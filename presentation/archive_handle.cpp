/*
 * Hands out a handle's state only when its kind matches; on success refusal keeps the value the
 * caller gave it.
 */
#include "presentation/archive_handle.h"

#include "presentation/archive_result.h"

namespace gd {

void* ArchiveHandleState(SArchiveHandle* handle, std::uint32_t kind, std::uint32_t& refusal)
{
    if (!handle) {
        refusal = kArchiveArguments;
        return nullptr;
    }
    if (handle->kind != kind) {
        refusal = kArchiveMixedKinds;
        return nullptr;
    }
    return handle->state;
}

}  // namespace gd
