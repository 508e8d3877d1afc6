/*
 * Creates reference-counted brushes from a shared pool, sets their corner colours and texture
 * coordinates, and evaluates them at a point. The setters turn four corners into left-hand values
 * plus steps, which the evaluators extend linearly. The packed colour and the gradient flag are
 * derived from the colours, so the colour setters end in Brush2DRefreshColour, and the evaluators
 * rely on both to skip interpolation for a flat brush. The render-state function passes the
 * brush's texture settings to the current device.
 */
#include "engine/toolkit2d/brush2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/error.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/record_pool.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/world/material.h"

namespace ox {

namespace {

// Brush2DCreate takes records from this pool and Brush2DDestroy gives them back, so a brush must
// be released through Brush2DDestroy and not with delete.
RecordPool brushes{sizeof(Brush2D), 8, 0, nullptr};

constexpr Brush2DColour kWhite{255.0f, 255.0f, 255.0f, 255.0f};

// A channel that inherited colours made not a number (an overflowed multiplier times 0) is dark.
std::uint32_t Channel(float value)
{
    // The cap comes before the 0.5 is added, so the truncating cast rounds to nearest and cannot
    // pass 255, which would spill into the next channel in Pack: 127.5 becomes 128, and 300
    // becomes 255.5 and then 255.
    return value >= 0.0f ? static_cast<std::uint32_t>(std::fmin(value, 255.0f) + 0.5f) : 0u;
}

std::uint32_t Pack(const Brush2DColour& c)
{
    return Channel(c.a) << 24 | Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
}

Brush2DColour Along(const Brush2DColour& left, const Brush2DColour& step, float t)
{
    // t is not limited to 0 to 1. Values outside extrapolate past the corners, and Pack clips the
    // channels afterwards.
    return Brush2DColour{left.r + t * step.r, left.g + t * step.g, left.b + t * step.b, left.a + t * step.a};
}

Brush2DColour FromRGBA(const Brush2DRGBA& c)
{
    return Brush2DColour{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                         static_cast<float>(c.a)};
}

Brush2DColour Difference(const Brush2DColour& a, const Brush2DColour& b)
{
    return Brush2DColour{a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}

bool IsZero(const Brush2DColour& c)
{
    return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 0.0f;
}

bool SameUV(const Brush2DUV& a, const Brush2DUV& b)
{
    return a.u == b.u && a.v == b.v;
}

Brush2DColour Transformed(const Brush2DColour& c, const Brush2DColour& m, const Brush2DColour& o)
{
    return Brush2DColour{std::clamp(c.r * m.r + o.r, 0.0f, 255.0f), std::clamp(c.g * m.g + o.g, 0.0f, 255.0f),
                         std::clamp(c.b * m.b + o.b, 0.0f, 255.0f), std::clamp(c.a * m.a + o.a, 0.0f, 255.0f)};
}

void* StateValue(std::uintptr_t value)
{
    // The device's setRenderState takes its value as a pointer, so small integers travel in the
    // pointer's bits and are not addresses.
    return reinterpret_cast<void*>(value);
}

}  // namespace

int Brush2DModuleOpen()
{
    return RecordPoolOpen(&brushes) ? 1 : 0;
}

void Brush2DModuleClose()
{
    RecordPoolClose(&brushes);
}

std::int32_t Brush2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    return RecordPoolSetParams(&brushes, entriesPerBlock, blocksToReserve);
}

Brush2D* Brush2DCreate()
{
    auto* brush = static_cast<Brush2D*>(RecordPoolAlloc(&brushes));
    if (brush == nullptr) {
        return nullptr;
    }
    *brush = Brush2D{};
    // The steps are zero from the initialisation above, so setting the two left corners makes all
    // four white. The refresh then packs 0xFFFFFFFF and leaves the gradient flag clear.
    brush->topLeft = kWhite;
    brush->bottomLeft = kWhite;
    brush->halfWidth = 0.5f;
    brush->refCount = 1;
    Brush2DRefreshColour(brush);
    return brush;
}

int Brush2DDestroy(Brush2D* brush)
{
    if (brush == nullptr) {
        return 0;
    }
    if (--brush->refCount > 0) {
        return 0;
    }
    // This was the last reference. The texture reference and the material are given up while the
    // record is still valid, before the pool takes it back.
    TextureSlotRelease(&brush->texture);
    if (brush->material != nullptr) {
        MaterialDestroy(brush->material);
    }
    RecordPoolFree(&brushes, brush);
    return 1;
}

Brush2D* Brush2DAddRef(Brush2D* brush)
{
    if (brush != nullptr) {
        ++brush->refCount;
    }
    return brush;
}

Brush2D* Brush2DSetRGBA(Brush2D* brush, const Brush2DRGBA* bottomLeft, const Brush2DRGBA* bottomRight,
                        const Brush2DRGBA* topRight, const Brush2DRGBA* topLeft)
{
    // The pointers are all checked before the first write, so a refused call leaves the brush as
    // it was.
    if (brush == nullptr || bottomLeft == nullptr || bottomRight == nullptr || topRight == nullptr ||
        topLeft == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    brush->topLeft = FromRGBA(*topLeft);
    // The step is signed: a right corner of 55 beside a left corner of 255 gives -200, and t = 1
    // then leads back to 55.
    brush->topStep = Difference(FromRGBA(*topRight), brush->topLeft);
    brush->bottomLeft = FromRGBA(*bottomLeft);
    brush->bottomStep = Difference(FromRGBA(*bottomRight), brush->bottomLeft);
    return Brush2DRefreshColour(brush);
}

Brush2D* Brush2DSetUV(Brush2D* brush, const Brush2DUV* bottomLeft, const Brush2DUV* bottomRight,
                      const Brush2DUV* topRight, const Brush2DUV* topLeft)
{
    if (brush == nullptr || bottomLeft == nullptr || bottomRight == nullptr || topRight == nullptr ||
        topLeft == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    brush->topLeftUV = *topLeft;
    brush->topStepUV = Brush2DUV{topRight->u - topLeft->u, topRight->v - topLeft->v};
    brush->bottomLeftUV = *bottomLeft;
    brush->bottomStepUV = Brush2DUV{bottomRight->u - bottomLeft->u, bottomRight->v - bottomLeft->v};
    const bool differ =
        !SameUV(*bottomLeft, *bottomRight) || !SameUV(*bottomLeft, *topRight) || !SameUV(*bottomLeft, *topLeft);
    brush->flags = differ ? brush->flags | kBrush2DTextured : brush->flags & ~kBrush2DTextured;
    return brush;
}

Brush2D* Brush2DSetTexture(Brush2D* brush, Texture* texture)
{
    if (brush == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    TextureSlotHold(&brush->texture, texture);
    brush->flags = texture != nullptr ? brush->flags | kBrush2DTextured : brush->flags & ~kBrush2DTextured;
    return brush;
}

Brush2D* Brush2DApplyColourTransform(Brush2D* brush, const Brush2DColour* bottomLeft, const Brush2DColour* bottomStep,
                                     const Brush2DColour* topStep, const Brush2DColour* topLeft,
                                     const Brush2DColour* multiplier, const Brush2DColour* offset)
{
    if (brush == nullptr || bottomLeft == nullptr || bottomStep == nullptr || topStep == nullptr ||
        topLeft == nullptr || multiplier == nullptr || offset == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    // A step is a difference of two colours: the transform goes to the colours at both ends, and the
    // step becomes the difference of what they turned into.
    const Brush2DColour topRight = Along(*topLeft, *topStep, 1.0f);
    // Both right-hand corners are computed before the brush is written, so the colour arguments
    // may point at the brush's own matching fields.
    const Brush2DColour bottomRight = Along(*bottomLeft, *bottomStep, 1.0f);
    // Clamping is why the step cannot simply be scaled. With left 100, step 100, multiplier 2 and
    // offset 0, the ends become 200 and 255 (clamped from 400), so the new step is 55, not 200.
    brush->topLeft = Transformed(*topLeft, *multiplier, *offset);
    brush->topStep = Difference(Transformed(topRight, *multiplier, *offset), brush->topLeft);
    brush->bottomLeft = Transformed(*bottomLeft, *multiplier, *offset);
    brush->bottomStep = Difference(Transformed(bottomRight, *multiplier, *offset), brush->bottomLeft);
    return Brush2DRefreshColour(brush);
}

Brush2D* Brush2DRefreshColour(Brush2D* brush)
{
    // Call this after any direct change to the colours, or a flat brush keeps giving its old
    // packed colour. The brush must not be null.
    brush->packedColour = Pack(brush->topLeft);
    // Zero steps make each right corner equal its left one, so equal left corners then prove all
    // four the same.
    const bool gradient =
        !IsZero(brush->topStep) || !IsZero(brush->bottomStep) || !IsZero(Difference(brush->topLeft, brush->bottomLeft));
    brush->flags = gradient ? brush->flags | kBrush2DGradient : brush->flags & ~kBrush2DGradient;
    return brush;
}

std::uint32_t Brush2DTopColour(const Brush2D* brush, float t)
{
    return (brush->flags & kBrush2DGradient) != 0 ? Pack(Along(brush->topLeft, brush->topStep, t))
                                                  : brush->packedColour;
}

std::uint32_t Brush2DBottomColour(const Brush2D* brush, float t)
{
    return (brush->flags & kBrush2DGradient) != 0 ? Pack(Along(brush->bottomLeft, brush->bottomStep, t))
                                                  : brush->packedColour;
}

std::uint32_t Brush2DColourAt(const Brush2D* brush, float u, float v)
{
    if ((brush->flags & kBrush2DGradient) == 0) {
        return brush->packedColour;
    }
    // Bilinear: each edge is evaluated at u, then the two are mixed by v. If a channel runs from 0
    // to 100 along the bottom and is 200 along the top, u = v = 0.5 gives 50 and 200, then 125.
    const Brush2DColour bottom = Along(brush->bottomLeft, brush->bottomStep, u);
    const Brush2DColour top = Along(brush->topLeft, brush->topStep, u);
    return Pack(Along(bottom, Difference(top, bottom), v));
}

Brush2DUV Brush2DUVAt(const Brush2D* brush, float u, float v)
{
    // The same mix as for colours, but with no flag test: equal corners have zero steps and simply
    // give the shared coordinate.
    const Brush2DUV bottom{brush->bottomLeftUV.u + u * brush->bottomStepUV.u,
                           brush->bottomLeftUV.v + u * brush->bottomStepUV.v};
    const Brush2DUV top{brush->topLeftUV.u + u * brush->topStepUV.u, brush->topLeftUV.v + u * brush->topStepUV.v};
    return Brush2DUV{bottom.u + v * (top.u - bottom.u), bottom.v + v * (top.v - bottom.v)};
}

void Brush2DSetRenderStates(const Brush2D* brush)
{
    const DeviceRecord& device = engineInstance->deviceRecord;
    if (device.setRenderState == nullptr) {
        return;
    }
    const Texture* texture = brush->texture;
    if (texture == nullptr) {
        // The null raster replaces whatever an earlier brush set. The filter and address states
        // are left as they were.
        device.setRenderState(kEngineStateTextureRaster, nullptr);
        return;
    }
    device.setRenderState(kEngineStateTextureRaster, texture->raster);
    device.setRenderState(kEngineStateTextureFilter, StateValue(texture->filterMode));
    // The low four bits hold the u mode and the bits above them the v mode, while the device state
    // takes a single value. 0x33 splits into 3 and 3 and sends 3; 0x31 splits into 1 and 3, which
    // differ, and sends 0.
    const std::uint32_t u = texture->addressing & 0xF;
    const std::uint32_t v = texture->addressing >> 4;
    device.setRenderState(kEngineStateTextureAddress, StateValue(u == v ? u : 0));
}

}  // namespace ox
