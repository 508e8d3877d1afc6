/*
 * Starts and stops the engine on a stub driver whose callbacks report success without touching a
 * device. The engine reaches the device through kDriver, which yields kRecord, whose request
 * handler in turn fills the engine's table of standard functions. All of this is constant or
 * static data, so the pointers handed to the engine stay valid for the whole run.
 */
#include "started_engine.h"

#include "engine/core/device.h"
#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/core/pipeline.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"

namespace bench {

namespace {

int Accept(void*, void*, std::int32_t)
{
    return 1;
}

// The rasters made at start (the logo) take the size of their image.
int AnswerImageRasterFormat(void* out, void* in, std::int32_t rasterType)
{
    auto* description = static_cast<ox::Raster*>(out);
    const auto* image = static_cast<const ox::Image*>(in);
    description->width = image->width;
    description->height = image->height;
    description->depth = image->depth;
    description->type = static_cast<std::uint8_t>(rasterType);
    return 1;
}

// Declared ahead because kRecord holds this function's address while its body copies kRecord out.
int HandleRequest(std::int32_t request, void* out, void* in, std::int32_t argument);

constexpr ox::DeviceRecord kRecord{
    1.0f, &HandleRequest, 0.0f, 1.0f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0},
};

int HandleRequest(std::int32_t request, void* out, void*, std::int32_t argument)
{
    switch (request) {
    case ox::kDeviceRequestGetDeviceRecord:
        *static_cast<ox::DeviceRecord*>(out) = kRecord;
        return 1;
    case ox::kDeviceRequestStandardFunctions:
        // The argument is the number of slots in the caller's table. Each slot gets a callable
        // function, so none is left null; only the raster format query needs a real answer.
        for (std::int32_t i = 0; i < argument; ++i) {
            static_cast<ox::StandardFunction*>(out)[i] =
                i == ox::kStandardImageFindRasterFormat ? &AnswerImageRasterFormat : &Accept;
        }
        return 1;
    default:
        return 1;
    }
}

const ox::DeviceRecord* GetRecord()
{
    return &kRecord;
}

int Attach()
{
    return 1;
}

ox::PipelineNodeDefinition idleNode{"Idle.nde"};

ox::PipelineNodeDefinition* GetIdleNode()
{
    return &idleNode;
}

int MakeNoBuffers()
{
    return 1;
}

void ReleaseNoBuffers() {}

constexpr ox::EngineDriver kDriver{&GetRecord, &Attach, &GetIdleNode, &GetIdleNode, &MakeNoBuffers, &ReleaseNoBuffers};

}  // namespace

bool StartEngine(std::int32_t resourcesArenaSize)
{
    ox::EngineSetDriver(&kDriver);
    ox::EngineOpenParams params{nullptr};
    // The && chain stops at the first step that does not return 1, so later steps never run on a
    // failed one.
    return ox::EngineInit(nullptr, 0, resourcesArenaSize) == 1 && ox::EngineOpen(&params) == 1 &&
           ox::EngineStart() == 1;
}

void StopEngine()
{
    // Undoes StartEngine's three steps in reverse order.
    ox::EngineStop();
    ox::EngineClose();
    ox::EngineTerm();
}

}  // namespace bench
