/*
 * Searches an atomic's geometry for the user-data array that tags it as a part, changing nothing
 * and answering kNoComponentId wherever the search comes up empty.
 */
#include "presentation/models/model_component.h"

#include "engine/world/atomic.h"
#include "engine/world/user_data.h"

#include <cstring>

namespace gd {

namespace {

constexpr const char* kComponentArrayName = "KorvathData.Component";

}  // namespace

std::int32_t ReadComponentId(const ox::Atomic* atomic)
{
    const ox::Geometry* geometry = atomic->geometry;
    if (!geometry) {
        return kNoComponentId;
    }
    const std::int32_t count = ox::GeometryGetUserDataArrayCount(geometry);
    for (std::int32_t i = 0; i < count; ++i) {
        const ox::UserDataArray* array = ox::GeometryGetUserDataArray(geometry, i);
        const char* name = ox::UserDataArrayGetName(array);
        // Format and count are tested before the read, so an array of the right name that holds
        // another type or no elements is passed over and the search goes on. Where two arrays
        // would do, the first one wins.
        if (name && std::strcmp(name, kComponentArrayName) == 0 &&
            ox::UserDataArrayGetFormat(array) == ox::kUserDataInt && ox::UserDataArrayGetElementCount(array) > 0) {
            return ox::UserDataArrayGetInt(array, 0);
        }
    }
    return kNoComponentId;
}

}  // namespace gd
