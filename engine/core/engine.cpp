/*
 * Drives the engine through its life cycle: EngineInit, EngineOpen, EngineStart, then EngineStop,
 * EngineClose and EngineTerm in mirror order. The state field in the current instance guards each
 * step. Until open, engineInstance points at a static instance; open replaces it with a larger
 * heap block that also has room for plug-in data, and close copies the fixed part back. Plug-ins
 * register in engineRegistry, and their constructors and destructors run at start and stop.
 */
#include "engine/core/engine.h"

#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/core/engine_modules.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/core/image_gamma.h"

namespace ox {

EngineInstance* engineInstance = nullptr;

namespace {

EngineInstance staticInstance;
// Stays 0 or 1, since opening requires the initialised state and leaves it.
std::int32_t openCount = 0;
const EngineDriver* driver = nullptr;
PluginRegistry engineRegistry = PluginRegistryMake(kEngineInstanceFixedSize);

// Refuses, with the invalid-state error, a life-cycle call made in any other state.
bool RequireState(EngineState state)
{
    if (engineInstance != nullptr && engineInstance->state == state) {
        return true;
    }
    ErrorReport(kPluginIdCore, kErrorEngineNotInitialised);
    return false;
}

int SendRequest(std::int32_t request, void* out = nullptr, void* in = nullptr, std::int32_t argument = 0)
{
    return EngineDeviceRequest(&engineInstance->deviceRecord, request, out, in, argument);
}

// Makes the static instance current again with the fixed part of the grown one, and frees that.
void ReleaseGrownInstance()
{
    // The fixed part is copied back before the block is freed, so settings such as the memory
    // functions survive. Plug-in data beyond it is dropped.
    EngineInstance* grown = engineInstance;
    std::memcpy(&staticInstance, grown, sizeof(EngineInstance));
    engineInstance = &staticInstance;
    ErrorModuleForgetSlot();
    MemoryFree(grown);
}

void CloseRegistriesAndMemory()
{
    // The reverse of the order in EngineInit, where memory is installed before the registries
    // open.
    PluginRegistryClose();
    EngineCloseMemory();
}

}  // namespace

void EngineSetDriver(const EngineDriver* engineDriver)
{
    driver = engineDriver;
}

const EngineDriver* EngineGetDriver()
{
    return driver;
}

int EngineInit(const MemoryFunctions* memoryFunctions, std::uint32_t flags, std::int32_t resourcesArenaSize)
{
    // Initialising again is allowed only before the first init, after EngineTerm or after a failed
    // init.
    if (engineInstance != nullptr && engineInstance->state != kEngineStateNone) {
        return 0;
    }
    staticInstance = EngineInstance{};
    engineInstance = &staticInstance;
    const bool plain = (flags & kEngineInitPlainAllocation) != 0;
    // The flag swaps pooled free lists for one allocation per entry. This is settled before the
    // core modules register.
    engineInstance->freeListAlloc = plain ? &FreeListAllocUnpooled : &FreeListAllocPooled;
    engineInstance->freeListFree = plain ? &FreeListFreeUnpooled : &FreeListFreePooled;
    FreeListSetReserveBlocks(!plain);
    engineInstance->resourcesArenaSize = resourcesArenaSize;
    EngineInstallStringFunctions();
    if (EngineInstallMemoryFunctions(memoryFunctions) == 0) {
        return 0;
    }
    if (PluginRegistryOpen() == 0) {
        EngineCloseMemory();
        return 0;
    }
    // A missing driver is accepted at this stage, but EngineOpen will then fail for want of a
    // device record.
    if (EngineRegisterCoreModules() && (driver == nullptr || driver->attach() != 0)) {
        engineInstance->state = kEngineStateInitialised;
        return 1;
    }
    CloseRegistriesAndMemory();
    return 0;
}

int EngineOpen(EngineOpenParams* params)
{
    if (engineInstance == nullptr) {
        engineInstance = &staticInstance;
    }
    if (!RequireState(kEngineStateInitialised)) {
        return 0;
    }
    if (params == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return 0;
    }
    const DeviceRecord* driverRecord = driver != nullptr ? driver->getDeviceRecord() : nullptr;
    if (driverRecord == nullptr) {
        return 0;
    }
    // Sized by the registry's total at this moment; nothing here enlarges the block later, so
    // plug-ins need to be registered before opening.
    auto* grown = static_cast<EngineInstance*>(MemoryAlloc(engineRegistry.totalSize, kMemoryHintEngine));
    if (grown == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return 0;
    }
    // Only the fixed part is filled. The plug-in areas stay uninitialised until the constructors
    // run in EngineStart.
    std::memcpy(grown, &staticInstance, sizeof(EngineInstance));
    engineInstance = grown;
    // Without the driver's record and its standard functions nothing could be drawn: both are required.
    if (EngineDeviceRequest(driverRecord, kDeviceRequestGetDeviceRecord, &grown->deviceRecord, &grown->memoryFunctions,
                            0) == 0 ||
        EngineDeviceRequest(driverRecord, kDeviceRequestOpen, nullptr, params, 0) == 0) {
        ReleaseGrownInstance();
        return 0;
    }
    if (EngineDeviceRequest(driverRecord, kDeviceRequestStandardFunctions, grown->standardFunctions, nullptr,
                            kStandardFunctionCount) == 0) {
        // The device was opened just above, so it has to be closed before the instance is given
        // up. The earlier failure path sends no close.
        EngineDeviceRequest(driverRecord, kDeviceRequestClose, nullptr, nullptr, 0);
        ReleaseGrownInstance();
        return 0;
    }
    ++openCount;
    engineInstance->state = kEngineStateOpened;
    return 1;
}

int EngineStart()
{
    if (!RequireState(kEngineStateOpened) || SendRequest(kDeviceRequestStart) == 0) {
        return 0;
    }
    // Runs the plug-in constructors on the grown instance, after the driver has started. If that
    // fails, the driver is stopped again and the state stays opened.
    if (PluginRegistryInitObject(&engineRegistry, engineInstance) == nullptr) {
        SendRequest(kDeviceRequestStop);
        return 0;
    }
    ImageSetGamma(engineInstance->deviceRecord.defaultGamma);
    SendRequest(kDeviceRequestFinishStart);
    engineInstance->state = kEngineStateStarted;
    return 1;
}

int EngineStop()
{
    if (!RequireState(kEngineStateStarted)) {
        return 0;
    }
    // Sent while the plug-ins are still alive; the final stop request follows once their
    // destructors have run.
    SendRequest(kDeviceRequestBeginStop);
    PluginRegistryDeInitObject(&engineRegistry, engineInstance);
    // The modules are closed whatever the driver answers, so the engine is no longer started.
    engineInstance->state = kEngineStateOpened;
    return SendRequest(kDeviceRequestStop);
}

int EngineClose()
{
    // If the driver refuses to close, the grown instance and the opened state are kept.
    if (!RequireState(kEngineStateOpened) || SendRequest(kDeviceRequestClose) == 0) {
        return 0;
    }
    ReleaseGrownInstance();
    --openCount;
    // Set after the release, because that copied the opened state into the static instance, which
    // is now current.
    engineInstance->state = kEngineStateInitialised;
    return 1;
}

int EngineTerm()
{
    if (!RequireState(kEngineStateInitialised) || openCount != 0) {
        return 0;
    }
    CloseRegistriesAndMemory();
    // Still valid after the memory has been closed, since the current instance is the static one.
    // This state lets EngineInit run again.
    engineInstance->state = kEngineStateNone;
    return 1;
}

std::int32_t EngineRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor open,
                                  PluginObjectDestructor close)
{
    // The null argument means engine plug-ins have no copy function.
    return PluginRegistryAddPlugin(&engineRegistry, size, pluginId, open, close, nullptr);
}

std::int32_t EngineGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&engineRegistry, pluginId);
}

std::int32_t EngineGetOpenCount()
{
    return openCount;
}

std::int32_t EngineGetVersion()
{
    return kEngineVersion;
}

}  // namespace ox
