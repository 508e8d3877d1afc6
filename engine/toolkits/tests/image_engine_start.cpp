/*
 * Brings the engine core up on a fake driver so that image code runs without a device. The driver
 * hands out a device record, whose request handler fills the core's function table. The driver
 * must be set before initialisation, and the image module registered before the engine opens.
 */
#include "engine/toolkits/tests/image_engine_start.h"

#include "engine/core/device.h"
#include "engine/core/engine.h"
#include "engine/core/engine_modules.h"
#include "engine/core/image.h"
#include "engine/core/standard_functions.h"
#include "engine/core/tests/immediate_3d_fake_driver.h"
#include "engine/toolkits/tests/image_raster_format_answer.h"

namespace ox::testing {

namespace {

int AcceptStandardFunction(void*, void*, std::int32_t)
{
    return 1;
}

// Declared early because the record holds this handler's address and the handler copies the
// record.
int HandleImageEngineRequest(std::int32_t request, void* out, void*, std::int32_t argument);

constexpr DeviceRecord kImageEngineRecord{
    1.0f, &HandleImageEngineRequest, 0.0f, 1.0f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0},
};

int HandleImageEngineRequest(std::int32_t request, void* out, void*, std::int32_t argument)
{
    if (request == kDeviceRequestGetDeviceRecord) {
        *static_cast<DeviceRecord*>(out) = kImageEngineRecord;
    } else if (request == kDeviceRequestStandardFunctions) {
        // The argument is the number of entries the caller's table holds. All accept blindly
        // except the raster format query, which needs a real answer.
        for (std::int32_t i = 0; i < argument; ++i) {
            static_cast<StandardFunction*>(out)[i] =
                i == kStandardImageFindRasterFormat ? &AnswerImageRasterFormat : &AcceptStandardFunction;
        }
    }
    // Unknown requests also succeed, leaving the output untouched.
    return 1;
}

const DeviceRecord* GetImageEngineRecord()
{
    return &kImageEngineRecord;
}

int AttachImageEngine()
{
    return 1;
}

constexpr EngineDriver kImageEngineDriver = test::FakeEngineDriver(&GetImageEngineRecord, &AttachImageEngine);

}  // namespace

bool StartImageEngine(const MemoryFunctions* memoryFunctions)
{
    EngineSetDriver(&kImageEngineDriver);
    if (EngineInit(memoryFunctions, 0, 0) == 0) {
        return false;
    }
    // The core registers the image module itself once its list includes it.
    if (EngineGetPluginOffset(kPluginIdImages) < 0 &&
        EngineRegisterPlugin(sizeof(ImageModule), kPluginIdImages, &ImageModuleOpen, &ImageModuleClose) < 0) {
        return false;
    }
    EngineOpenParams params{reinterpret_cast<void*>(0x1)};
    return EngineOpen(&params) != 0 && EngineStart() != 0;
}

void StopImageEngine()
{
    // Undoes start, open and init in reverse order.
    EngineStop();
    EngineClose();
    EngineTerm();
}

}  // namespace ox::testing
