#pragma once

#include <cstdint>

namespace ox {

// One pending engine error: the reporting plug-in's id and its code.
struct EngineError {
    std::int32_t pluginId;
    std::uint32_t code;
};

// Codes with the top bit set are common to every plug-in and are kept with plug-in id 0; the
// others are private to the reporting plug-in id (these are the core's, id 1).
enum EngineErrorCode : std::uint32_t {
    kErrorDriverMessage = 2,
    kErrorEndOfStream = 5,
    kErrorResourcesArena = 12,
    kErrorBadStreamAccess = 13,
    kErrorBadStreamType = 14,
    kErrorNoRasterContext = 21,
    kErrorTextureNotRead = 22,
    kErrorDeviceRequestRefused = 24,
    kErrorZeroLengthVector = 25,
    kErrorPipelineOrder = 28,  // a cycle, or a node whose inputs are not all reached
    kErrorPipelineClusterNotPassedOn = 29,
    kErrorPipelineClusterTwice = 30,
    kErrorPipelineClusterIdZero = 31,
    kErrorPipelineOutOfScratch = 32,
    kErrorPipelineNodeWithoutInput = 34,
    kErrorImmediate3DNotTransformed = 35,
    kErrorPipelineEntryNode = 36,  // missing, or with an input
    kErrorImmediate3DPrimitiveType = 37,
    kErrorPipelineTooManyRequirements = 40,
    kErrorPipelineTooManyOutputs = 41,
    kErrorPipelineTooManyNodes = 42,
    kErrorImmediate3DTooManyVertices = 50,
    kErrorPipelineNotLocked = 52,
    kErrorCommonFlag = 0x80000000,
    kErrorNone = 0x80000000,
    kErrorEngineNotInitialised = 0x80000001,
    kErrorFileNotOpened = 0x80000002,
    kErrorInvalidValue = 0x80000003,
    kErrorBadChunkVersion = 0x80000004,
    kErrorImageDepthNotHandled = 0x80000008,
    kErrorImageFormatNotSupported = 0x80000009,
    kErrorImageSizesDiffer = 0x8000000A,
    kErrorRasterFormatNotSupported = 0x8000000C,
    kErrorImageFormatNotSupportedByDriver = 0x8000000D,
    kErrorRasterLockFailed = 0x8000000E,
    kErrorPaletteLockFailed = 0x80000011,
    kErrorOutOfMemory = 0x80000013,
    kErrorInvalidArgument = 0x80000016,
    kErrorPluginRegistrationRefused = 0x80000017,
    kErrorEngineNotStarted = 0x80000018,
    kErrorRead = 0x8000001A,
    kErrorWrite = 0x8000001C,
    kErrorNameTooLong = 0x8000001E,
};

// The plug-in id under which the core and the driver report.
constexpr std::int32_t kPluginIdCore = 1;

// Keeps the record when the slot is empty (first error wins); returns the record.
const EngineError* ErrorSet(const EngineError* error);
// Copies the slot out and empties it; returns the record.
EngineError* ErrorGet(EngineError* error);

// Reporters hand message texts along with a code; the engine never shows them.
template <typename... Messages> constexpr std::uint32_t ErrorMakeCode(std::uint32_t code, const Messages&...)
{
    return code;
}

// ErrorSet of {pluginId, code}.
void ErrorReport(std::int32_t pluginId, std::uint32_t code);

// The error module's engine plug-in functions: open empties the slot; the slot then works until the
// grown instance that holds it is released.
void* ErrorModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* ErrorModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Called by the engine when it releases the instance that holds the slot.
void ErrorModuleForgetSlot();

}  // namespace ox
