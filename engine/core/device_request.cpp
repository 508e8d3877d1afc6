/*
 * Sends a numbered request to the driver and supplies fallback answers when the driver refuses it.
 * A non-zero result from the handler is returned unchanged; otherwise the fallback presents a
 * single sub-system with index 0, and a request it cannot answer either is reported as an error.
 */
#include <cstdint>
#include <cstring>

#include "engine/core/device.h"
#include "engine/core/error.h"

namespace ox {

namespace {

// The one sub-system the engine reports when the driver lists none of its own.
constexpr char kOnlySubSystemName[] = "Only rendering sub system";
// The copy below includes the terminator, 26 bytes in all, and must fit the name field.
static_assert(sizeof(kOnlySubSystemName) <= sizeof(SubSystemInfo::name));

// The engine's own answer to a refused request: true when it answered.
bool AnswerRefusedRequest(std::int32_t request, void* out, std::int32_t argument)
{
    const bool writesOut = request == kDeviceRequestNumSubSystems || request == kDeviceRequestSubSystemInfo ||
                           request == kDeviceRequestCurrentSubSystem;
    // These three answers are written through out, so without it they cannot be given.
    if (writesOut && out == nullptr) {
        return false;
    }
    switch (request) {
    case kDeviceRequestNumSubSystems:
        *static_cast<std::int32_t*>(out) = 1;
        return true;
    case kDeviceRequestSubSystemInfo:
        // With one sub-system, 0 is the only valid index; asking for 1 is refused.
        if (argument != 0) {
            return false;
        }
        std::memcpy(static_cast<SubSystemInfo*>(out)->name, kOnlySubSystemName, sizeof(kOnlySubSystemName));
        return true;
    case kDeviceRequestCurrentSubSystem:
        *static_cast<std::int32_t*>(out) = 0;
        return true;
    case kDeviceRequestSelectSubSystem:
        // Selecting succeeds only for index 0 and changes nothing.
        return argument == 0;
    case kDeviceRequestFinishStart:
    case kDeviceRequestBeginStop:
        // Neither step needs work from the engine itself, so a driver may leave them unhandled.
        return true;
    default:
        return false;
    }
}

}  // namespace

int EngineDeviceRequest(const DeviceRecord* record, std::int32_t request, void* out, void* in, std::int32_t argument)
{
    if (record->requestHandler != nullptr) {
        const int result = record->requestHandler(request, out, in, argument);
        if (result != 0) {
            return result;
        }
    }
    if (AnswerRefusedRequest(request, out, argument)) {
        return 1;
    }
    ErrorReport(kPluginIdCore, kErrorDeviceRequestRefused);
    return 0;
}

}  // namespace ox
