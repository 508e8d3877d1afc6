// Render settings: the pipeline module's defaults, and records read back from the engine render
// states through the device record's get function.

#include <cstdint>

#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/error.h"
#include "engine/core/pipeline.h"
#include "engine/core/pipeline_module.h"

namespace ox {

namespace {

// The values are matched to the fields by position, so a field inserted or moved in
// PipelineRenderSettings must be followed here. The vertex alpha flag is not among the defaults,
// though a record read from the device can have it.
constexpr PipelineRenderSettings kDefaultRenderSettings{
    kPipelineRenderPerspective | kPipelineRenderDepthTest | kPipelineRenderDepthWrite,
    2,  // Gouraud shading
    5,  // source alpha
    6,  // inverse source alpha
    nullptr,
    1,  // wrap
    1,
    2,  // linear
    0xFFFFFFFF,
    0,  // no fog
    0xFFFFFFFF,
};

struct FlagState {
    std::int32_t state;
    std::uint32_t flag;
};

// Pairs each on/off device state with its bit in the flags field. A further flag needs only a row
// here, as ReadFromDevice walks the table.
constexpr FlagState kFlagStates[] = {
    {kEngineStateTexturePerspective, kPipelineRenderPerspective},
    {kEngineStateZTestEnable, kPipelineRenderDepthTest},
    {kEngineStateZWriteEnable, kPipelineRenderDepthWrite},
    {kEngineStateVertexAlphaEnable, kPipelineRenderVertexAlpha},
};

// Clears the value before asking, so it is 0 and not left over if the device refuses. For 32-bit
// states only.
bool ReadNumber(std::int32_t state, std::uint32_t* value)
{
    *value = 0;
    return engineInstance->deviceRecord.getRenderState(state, value) != 0;
}

bool ReadFromDevice(PipelineRenderSettings* settings)
{
    // The device record may have no get function. That counts as a refusal, like a state it cannot
    // answer.
    if (engineInstance->deviceRecord.getRenderState == nullptr) {
        return false;
    }
    *settings = PipelineRenderSettings{};
    for (const FlagState& flag : kFlagStates) {
        std::uint32_t on = 0;
        if (!ReadNumber(flag.state, &on)) {
            return false;
        }
        // Any value other than 0 switches the flag on, not just 1.
        settings->flags |= on != 0 ? flag.flag : 0;
    }
    // The chain stops at the first refused state and leaves the record partly filled, so it is of
    // use only when true is returned. The texture raster is asked for directly because it is a
    // pointer, which can be wider than the 32-bit number ReadNumber clears.
    return ReadNumber(kEngineStateShadeMode, &settings->shadeMode) &&
           ReadNumber(kEngineStateSourceBlend, &settings->sourceBlend) &&
           ReadNumber(kEngineStateDestinationBlend, &settings->destinationBlend) &&
           engineInstance->deviceRecord.getRenderState(kEngineStateTextureRaster, &settings->textureRaster) != 0 &&
           ReadNumber(kEngineStateTextureAddressU, &settings->addressU) &&
           ReadNumber(kEngineStateTextureAddressV, &settings->addressV) &&
           ReadNumber(kEngineStateTextureFilter, &settings->filter) &&
           ReadNumber(kEngineStateBorderColour, &settings->borderColour) &&
           ReadNumber(kEngineStateFogType, &settings->fogType) &&
           ReadNumber(kEngineStateFogColour, &settings->fogColour);
}

}  // namespace

// Fills a record of the caller's own and allocates nothing. The pipeline module must be open,
// which is tested before the argument.
int PipelineGetDefaultRenderSettings(PipelineRenderSettings* settings)
{
    if (PipelineModuleData() == nullptr) {
        ErrorReport(kPluginIdCore, kErrorEngineNotStarted);
        return 0;
    }
    if (settings == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return 0;
    }
    *settings = kDefaultRenderSettings;
    return 1;
}

PipelineRenderSettings* PipelineRenderSettingsCreate(std::int32_t source)
{
    if (source != kPipelineRenderSettingsDefaults && source != kPipelineRenderSettingsFromDevice) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    auto* settings =
        static_cast<PipelineRenderSettings*>(MemoryAlloc(sizeof(PipelineRenderSettings), kHintPipelineObject));
    if (settings == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    // The source was checked at the top, so anything but the defaults means the device here.
    const bool filled = source == kPipelineRenderSettingsDefaults ? PipelineGetDefaultRenderSettings(settings) != 0
                                                                  : ReadFromDevice(settings);
    if (!filled) {
        // Only the device path needs an error recorded, since PipelineGetDefaultRenderSettings has
        // reported its own. The half-filled record is freed in both cases.
        if (source == kPipelineRenderSettingsFromDevice) {
            ErrorReport(kPluginIdCore, kErrorDeviceRequestRefused);
        }
        MemoryFree(settings);
        return nullptr;
    }
    return settings;
}

// For records from PipelineRenderSettingsCreate, not for one in the caller's own storage. Only the
// record goes; the texture raster it names is left alone.
int PipelineRenderSettingsDestroy(PipelineRenderSettings* settings)
{
    MemoryFree(settings);
    return 1;
}

}  // namespace ox
