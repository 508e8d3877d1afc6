/*
 * Keeps a stack of drawing targets in the raster module's data and sends 2D raster work to the
 * driver through StandardFunctionCall. A push or pop tells the driver about the new target, and
 * the clear and render calls then draw into that target without naming it. They refuse to run
 * until something has been pushed, while showing a raster needs no pushed context.
 */
#include "engine/core/raster_context.h"

#include "engine/core/error.h"
#include "engine/core/resources.h"
#include "engine/core/standard_functions.h"

namespace ox {

namespace {

bool ContextPushed()
{
    // Slot 0 is the bottom raster, which no push writes, so depth 0 means nothing has been pushed.
    if (RasterModuleData()->contextDepth > 0) {
        return true;
    }
    ErrorReport(kPluginIdCore, kErrorNoRasterContext);
    return false;
}

Raster* RenderAt(StandardFunctionSlot slot, Raster* raster, std::int32_t x, std::int32_t y)
{
    RasterPoint position{x, y};
    if (!ContextPushed() || StandardFunctionCall(slot, raster, &position, 0) == 0) {
        return nullptr;
    }
    return raster;
}

}  // namespace

Raster* RasterPushContext(Raster* raster)
{
    RasterModule* module = RasterModuleData();
    if (module->contextDepth + 1 >= kRasterContextStackSize) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return nullptr;
    }
    // The driver is asked first, so a refusal leaves the stack and its depth unchanged.
    if (StandardFunctionCall(kStandardSetRasterContext, nullptr, raster, 0) == 0) {
        return nullptr;
    }
    module->contextStack[++module->contextDepth] = raster;
    return raster;
}

Raster* RasterPopContext()
{
    if (!ContextPushed()) {
        return nullptr;
    }
    RasterModule* module = RasterModuleData();
    // The depth drops before the driver call, so the raster is off the stack even when the driver
    // refuses the one below.
    Raster* popped = module->contextStack[module->contextDepth--];
    if (StandardFunctionCall(kStandardSetRasterContext, nullptr, module->contextStack[module->contextDepth], 0) == 0) {
        return nullptr;
    }
    return popped;
}

Raster* RasterGetCurrentContext()
{
    const RasterModule* module = RasterModuleData();
    return module->contextStack[module->contextDepth];
}

int RasterClear(std::uint32_t pixelValue)
{
    if (!ContextPushed()) {
        return 0;
    }
    return StandardFunctionCall(kStandardRasterClear, nullptr, nullptr, static_cast<std::int32_t>(pixelValue)) != 0 ? 1
                                                                                                                    : 0;
}

int RasterClearRect(const RasterRect* rect, std::uint32_t pixelValue)
{
    if (!ContextPushed()) {
        return 0;
    }
    // The driver call takes a non-const pointer, so it gets a copy and the caller's rectangle
    // can't change.
    RasterRect area = *rect;
    return StandardFunctionCall(kStandardRasterClearRect, nullptr, &area, static_cast<std::int32_t>(pixelValue)) != 0
               ? 1
               : 0;
}

Raster* RasterRender(Raster* raster, std::int32_t x, std::int32_t y)
{
    return RenderAt(kStandardRasterRender, raster, x, y);
}

Raster* RasterRenderFast(Raster* raster, std::int32_t x, std::int32_t y)
{
    return RenderAt(kStandardRasterRenderFast, raster, x, y);
}

Raster* RasterRenderScaled(Raster* raster, const RasterRect* rect)
{
    RasterRect area = *rect;
    if (!ContextPushed() || StandardFunctionCall(kStandardRasterRenderScaled, raster, &area, 0) == 0) {
        return nullptr;
    }
    return raster;
}

Raster* RasterShowRaster(Raster* raster, void* windowHandle, std::int32_t flags)
{
    // The frame advances even if the driver then fails to show the raster.
    ResourcesNextFrame();
    return StandardFunctionCall(kStandardRasterShowRaster, raster, windowHandle, flags) != 0 ? raster : nullptr;
}

}  // namespace ox
