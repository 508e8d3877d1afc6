/*
 * Answers the shell's queries by turning each call into one request to the driver. The public
 * functions differ in request, argument and failure value; two helpers shape the answer as a
 * number or a filled record, and every path ends in Query, which holds the state check. No answer
 * is cached here.
 */
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"

namespace ox {

namespace {

// Sends a query to the driver; before a successful open there is no driver record to ask.
bool Query(std::int32_t request, void* out, std::int32_t argument)
{
    // The null test comes first because the state lives in the instance. Opened (2) and started
    // (3) pass, initialised (1) is refused.
    if (engineInstance == nullptr || engineInstance->state < kEngineStateOpened) {
        ErrorReport(kPluginIdCore, kErrorEngineNotInitialised);
        return false;
    }
    return EngineDeviceRequest(&engineInstance->deviceRecord, request, out, nullptr, argument) != 0;
}

std::int32_t QueryNumber(std::int32_t request, std::int32_t failure)
{
    // If the driver accepts the request but writes nothing, the caller gets this 0, not the
    // failure value.
    std::int32_t value = 0;
    return Query(request, &value, 0) ? value : failure;
}

template <typename Record> Record* QueryRecord(std::int32_t request, Record* out, std::int32_t index)
{
    // Tested before the engine state, so a null record is reported as an invalid argument even
    // when no engine is open.
    if (out == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    return Query(request, out, index) ? out : nullptr;
}

}  // namespace

std::int32_t EngineGetNumSubSystems()
{
    // Failure gives 0 here, while the video mode count below gives -1.
    return QueryNumber(kDeviceRequestNumSubSystems, 0);
}

SubSystemInfo* EngineGetSubSystemInfo(SubSystemInfo* info, std::int32_t index)
{
    return QueryRecord(kDeviceRequestSubSystemInfo, info, index);
}

std::int32_t EngineGetCurrentSubSystem()
{
    return QueryNumber(kDeviceRequestCurrentSubSystem, -1);
}

int EngineSetSubSystem(std::int32_t index)
{
    return Query(kDeviceRequestSelectSubSystem, nullptr, index) ? 1 : 0;
}

std::int32_t EngineGetNumVideoModes()
{
    return QueryNumber(kDeviceRequestNumVideoModes, -1);
}

VideoMode* EngineGetVideoModeInfo(VideoMode* mode, std::int32_t index)
{
    return QueryRecord(kDeviceRequestVideoModeInfo, mode, index);
}

std::int32_t EngineGetCurrentVideoMode()
{
    return QueryNumber(kDeviceRequestCurrentVideoMode, -1);
}

int EngineSetVideoMode(std::int32_t index)
{
    return Query(kDeviceRequestUseVideoMode, nullptr, index) ? 1 : 0;
}

std::int32_t EngineGetTextureMemorySize()
{
    return QueryNumber(kDeviceRequestTextureMemory, -1);
}

std::int32_t EngineGetMaxTextureSize()
{
    return QueryNumber(kDeviceRequestMaxTextureSize, -1);
}

int EngineSetFocus(int hasFocus)
{
    return Query(kDeviceRequestFocus, nullptr, hasFocus) ? 1 : 0;
}

}  // namespace ox
