/*
 * Stands in for a raster driver, keeping pixels in ordinary memory and recording each call.
 * RegisterPlugins reserves a pointer in every raster for its FakeSurface, and
 * InstallDriverFunctions points the standard function slots at Dispatch, which records the call,
 * applies refusals and then looks up the answer in kAnswers. The answers share one global driver
 * state, which SetUp resets before the engine starts. Sub-rasters own no surface, so the pixel
 * functions climb to the topmost raster and add the offsets of the view.
 */
#include "raster_driver_fixture.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/core/engine_modules.h"
#include "engine/core/error.h"
#include "engine/core/standard_functions.h"

namespace ox::test {

namespace {

FakeRasterDriver driver;
// Where the surface pointer lies inside a Raster; negative until RegisterPlugins has run, and
// SurfaceSlot must not be used before that.
std::int32_t extensionOffset = -1;

// Returns a reference, so that Create and Destroy can set the pointer as well as read it.
FakeSurface*& SurfaceSlot(const Raster* raster)
{
    return *reinterpret_cast<FakeSurface**>(reinterpret_cast<char*>(const_cast<Raster*>(raster)) + extensionOffset);
}

// A raster that is its own parent ends the climb. Callers then add only the offsets of the raster
// they began with, so those must count from the topmost raster and not from a view in between.
Raster* Top(Raster* raster)
{
    while (raster->parent != raster) {
        raster = raster->parent;
    }
    return raster;
}

// Returning null is how a plug-in constructor reports failure. The call is counted either way.
void* Construct(void* object, std::int32_t, std::int32_t)
{
    ++driver.constructed;
    return driver.failConstructor ? nullptr : object;
}

void* Destruct(void* object, std::int32_t, std::int32_t)
{
    ++driver.destructed;
    return object;
}

int Create(void*, void* in, std::int32_t creationFlags)
{
    auto* raster = static_cast<Raster*>(in);
    raster->type = static_cast<std::uint8_t>(creationFlags & kRasterTypeMask);
    raster->flags = static_cast<std::uint8_t>(creationFlags & kRasterFlagsMask);
    auto format = static_cast<std::uint8_t>(creationFlags >> kRasterFormatShift);
    // No pixel format was asked for, so the fake picks a default, as a driver may.
    if ((format & kRasterFormatPixelMask) == 0) {
        format |= 0x05;
    }
    raster->format = format;
    const bool palettised = (format & (kRasterFormatPalette8 | kRasterFormatPalette4)) != 0;
    raster->depth = palettised ? 8 : 32;
    // Must happen before the early return: Destroy deletes this pointer, and other functions take
    // null to mean that there are no pixels.
    SurfaceSlot(raster) = nullptr;
    if ((raster->flags & kRasterFlagDontAllocate) != 0) {
        return 1;
    }
    auto* surface = new FakeSurface;
    surface->bytesPerPixel = palettised ? 1 : 4;
    // A side of 0 still gets one pixel, so the surface is not empty.
    std::int32_t width = std::max(raster->width, 1);
    std::int32_t height = std::max(raster->height, 1);
    // Without mipmaps only the first level is made. With them each side halves down to 1: 8x2
    // gives 8x2, 4x1, 2x1 and 1x1, four levels.
    for (;;) {
        surface->levels.emplace_back(static_cast<std::size_t>(width * height * surface->bytesPerPixel));
        if ((format & kRasterFormatMipmap) == 0 || (width == 1 && height == 1)) {
            break;
        }
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    if (palettised) {
        surface->palette.resize(256);
    }
    SurfaceSlot(raster) = surface;
    return 1;
}

int Destroy(void*, void* in, std::int32_t)
{
    auto* raster = static_cast<Raster*>(in);
    delete SurfaceSlot(raster);
    SurfaceSlot(raster) = nullptr;
    return 1;
}

int Lock(void* out, void* in, std::int32_t argument)
{
    auto* raster = static_cast<Raster*>(in);
    // A non-null pixel pointer marks a locked raster. A second lock would overwrite the saved size
    // with that of the locked level.
    if (raster->pixels != nullptr) {
        ErrorReport(kPluginIdCore, kErrorRasterLockFailed);
        return 0;
    }
    // The level sits in bits 8 to 15 and the mode in the low byte, so 0x0201 means level 2 with
    // mode 1.
    const std::int32_t level = (argument >> 8) & 0xFF;
    const std::int32_t mode = argument & 0xFF;
    Raster* top = Top(raster);
    FakeSurface* surface = SurfaceSlot(top);
    if (surface == nullptr || level >= static_cast<std::int32_t>(surface->levels.size())) {
        return 0;
    }
    // Rows are as wide as the topmost raster, not the view. For a 32-bit parent 64 wide, level 1
    // has a stride of 32 * 4 = 128, and a view at (8, 4) starts at 2 * 128 + 4 * 4 = 272.
    const std::int32_t stride = std::max(top->width >> level, 1) * surface->bytesPerPixel;
    std::uint8_t* pixels = surface->levels[static_cast<std::size_t>(level)].data() +
                           (raster->offsetY >> level) * stride + (raster->offsetX >> level) * surface->bytesPerPixel;
    // While locked, the raster shows the size of the level; Unlock puts the full size back from
    // here.
    raster->savedWidth = raster->width;
    raster->savedHeight = raster->height;
    raster->width = std::max(raster->width >> level, 1);
    raster->height = std::max(raster->height >> level, 1);
    raster->stride = stride;
    raster->pixels = pixels;
    // 0x02 stands for a read lock and 0x04 for a write lock; Unlock clears both with ~0x06.
    raster->privateFlags |= ((mode & kRasterLockRead) != 0 ? 0x02 : 0) | ((mode & kRasterLockWrite) != 0 ? 0x04 : 0);
    *static_cast<std::uint8_t**>(out) = pixels;
    return 1;
}

int Unlock(void*, void* in, std::int32_t)
{
    auto* raster = static_cast<Raster*>(in);
    if (raster->pixels == nullptr) {
        ErrorReport(kPluginIdCore, kErrorPaletteLockFailed);
        return 0;
    }
    raster->width = raster->savedWidth;
    raster->height = raster->savedHeight;
    raster->stride = 0;
    raster->pixels = nullptr;
    raster->privateFlags &= static_cast<std::uint8_t>(~0x06);
    return 1;
}

int LockPalette(void* out, void* in, std::int32_t mode)
{
    auto* raster = static_cast<Raster*>(in);
    FakeSurface* surface = SurfaceSlot(Top(raster));
    if (surface == nullptr || surface->palette.empty()) {
        return 0;
    }
    raster->palette = reinterpret_cast<std::uint8_t*>(surface->palette.data());
    // A write lock sets 0x10 on top of the 0x08 that every palette lock sets.
    raster->privateFlags |= (mode & kRasterLockWrite) != 0 ? 0x18 : 0x08;
    *static_cast<std::uint8_t**>(out) = raster->palette;
    return 1;
}

int UnlockPalette(void*, void* in, std::int32_t)
{
    static_cast<Raster*>(in)->palette = nullptr;
    return 1;
}

// A raster without a surface reports one level.
int NumLevels(void* out, void* in, std::int32_t)
{
    FakeSurface* surface = SurfaceSlot(Top(static_cast<Raster*>(in)));
    *static_cast<std::int32_t*>(out) = surface != nullptr ? static_cast<std::int32_t>(surface->levels.size()) : 1;
    return 1;
}

// Here the first argument is the view and the second its parent. The pixel pointer is nulled so
// that the view starts unlocked, even when the parent is locked.
int SubRaster(void* first, void* in, std::int32_t)
{
    auto* raster = static_cast<Raster*>(first);
    const auto* parent = static_cast<const Raster*>(in);
    raster->stride = parent->stride;
    raster->depth = parent->depth;
    raster->type = parent->type;
    raster->format = parent->format;
    raster->pixels = nullptr;
    return 1;
}

int SetContext(void*, void* in, std::int32_t)
{
    driver.context = static_cast<Raster*>(in);
    return 1;
}

// The rectangle is in the coordinates of the context and is clipped to it, so a clear cannot leave
// a sub-raster. With no context or no surface it fails.
int Fill(const RasterRect& rect, std::uint32_t value)
{
    Raster* context = driver.context;
    FakeSurface* surface = context != nullptr ? SurfaceSlot(Top(context)) : nullptr;
    if (surface == nullptr) {
        return 0;
    }
    const std::int32_t topWidth = Top(context)->width;
    for (std::int32_t y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, context->height); ++y) {
        for (std::int32_t x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, context->width); ++x) {
            // For a view at (4, 4) in a 32-bit raster 8 wide, its pixel (1, 1) lies at (5 * 8 + 5)
            // * 4 = 180.
            const std::size_t at = static_cast<std::size_t>((context->offsetY + y) * topWidth + context->offsetX + x) *
                                   static_cast<std::size_t>(surface->bytesPerPixel);
            std::memcpy(surface->levels[0].data() + at, &value, static_cast<std::size_t>(surface->bytesPerPixel));
        }
    }
    return 1;
}

int ClearRect(void*, void* in, std::int32_t value)
{
    return Fill(*static_cast<const RasterRect*>(in), static_cast<std::uint32_t>(value));
}

int Clear(void*, void*, std::int32_t value)
{
    return Fill(RasterRect{0, 0, driver.context->width, driver.context->height}, static_cast<std::uint32_t>(value));
}

// The inverse of ToWord: 0x80112233 gives red 0x11, green 0x22, blue 0x33 and alpha 0x80.
ColorRGBA FromWord(std::uint32_t word)
{
    return ColorRGBA{static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                     static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 24)};
}

int RgbaToPixel(void* out, void* in, std::int32_t)
{
    *static_cast<std::uint32_t*>(out) = ToWord(*static_cast<const ColorRGBA*>(in));
    return 1;
}

int PixelToRgba(void* out, void* in, std::int32_t)
{
    *static_cast<ColorRGBA*>(out) = FromWord(*static_cast<const std::uint32_t*>(in));
    return 1;
}

// Counts in whole words, so it fits 32-bit surfaces only; both callers check the depth first.
std::uint32_t* WordAt(Raster* raster, std::int32_t x, std::int32_t y)
{
    Raster* top = Top(raster);
    const std::size_t at = static_cast<std::size_t>((raster->offsetY + y) * top->width + raster->offsetX + x);
    return reinterpret_cast<std::uint32_t*>(SurfaceSlot(top)->levels[0].data()) + at;
}

int ImageFromRaster(void* first, void* in, std::int32_t)
{
    auto* image = static_cast<Image*>(first);
    auto* raster = static_cast<Raster*>(in);
    if (image->depth != 32 || raster->depth != 32 || SurfaceSlot(Top(raster)) == nullptr) {
        return 0;
    }
    // Copies the part that both have. The opposite direction, RasterFromImage, insists on equal
    // sizes instead.
    for (std::int32_t y = 0; y < std::min(image->height, raster->height); ++y) {
        for (std::int32_t x = 0; x < std::min(image->width, raster->width); ++x) {
            reinterpret_cast<ColorRGBA*>(ImageRow(image, y))[x] = FromWord(*WordAt(raster, x, y));
        }
    }
    return 1;
}

int RasterFromImage(void* first, void* in, std::int32_t)
{
    auto* raster = static_cast<Raster*>(first);
    const auto* image = static_cast<const Image*>(in);
    if (image->width != raster->width || image->height != raster->height || raster->depth != 32 ||
        SurfaceSlot(Top(raster)) == nullptr) {
        return 0;
    }
    for (std::int32_t y = 0; y < image->height; ++y) {
        const std::uint8_t* row = ImageRow(image, y);
        for (std::int32_t x = 0; x < image->width; ++x) {
            // An image that is not 32-bit has one palette index per byte.
            const ColorRGBA color =
                image->depth == 32 ? reinterpret_cast<const ColorRGBA*>(row)[x] : ImagePaletteColor(image, row[x]);
            *WordAt(raster, x, y) = ToWord(color);
        }
    }
    return 1;
}

int FindRasterFormat(void* first, void* in, std::int32_t type)
{
    auto* description = static_cast<Raster*>(first);
    const auto* image = static_cast<const Image*>(in);
    // A preferred size of 0 keeps the size of the image, separately for width and height.
    description->width = driver.preferredWidth != 0 ? driver.preferredWidth : image->width;
    description->height = driver.preferredHeight != 0 ? driver.preferredHeight : image->height;
    description->type = static_cast<std::uint8_t>(type);
    description->format = 0x05;
    description->depth = 32;
    return 1;
}

// For slots where tests care only that the call was made and with which arguments.
int Accept(void*, void*, std::int32_t)
{
    return 1;
}

struct SlotAnswer {
    StandardFunctionSlot slot;
    StandardFunction answer;
};

// A slot that is not listed here answers 0, the same as a refusal.
const SlotAnswer kAnswers[] = {
    {kStandardRgbaToPixel, &RgbaToPixel},
    {kStandardPixelToRgba, &PixelToRgba},
    {kStandardRasterCreate, &Create},
    {kStandardRasterDestroy, &Destroy},
    {kStandardImageFromRaster, &ImageFromRaster},
    {kStandardRasterFromImage, &RasterFromImage},
    {kStandardImageFindRasterFormat, &FindRasterFormat},
    {kStandardSetRasterContext, &SetContext},
    {kStandardRasterSubRaster, &SubRaster},
    {kStandardRasterClearRect, &ClearRect},
    {kStandardRasterClear, &Clear},
    {kStandardRasterLock, &Lock},
    {kStandardRasterUnlock, &Unlock},
    {kStandardRasterRender, &Accept},
    {kStandardRasterRenderScaled, &Accept},
    {kStandardRasterRenderFast, &Accept},
    {kStandardRasterShowRaster, &Accept},
    {kStandardRasterLockPalette, &LockPalette},
    {kStandardRasterUnlockPalette, &UnlockPalette},
    {kStandardRasterGetNumLevels, &NumLevels},
};

// Every slot goes through here, so that calls are recorded and refusals apply to all of them.
template <std::int32_t Slot> int Dispatch(void* out, void* in, std::int32_t argument)
{
    // Recorded before the refusal is looked at, so refused calls show up in the record too.
    driver.calls.push_back(DriverCall{Slot, out, in, argument});
    if (driver.refused.count(Slot) != 0) {
        return 0;
    }
    for (const SlotAnswer& entry : kAnswers) {
        if (entry.slot == Slot) {
            return entry.answer(out, in, argument);
        }
    }
    return 0;
}

// A plain function pointer cannot carry its slot number, so each slot gets its own instance of
// Dispatch with the number built in.
template <std::int32_t... Slots> void InstallSlots(std::integer_sequence<std::int32_t, Slots...>)
{
    ((engineInstance->standardFunctions[Slots] = &Dispatch<Slots>), ...);
}

// An offset of 0 or more means the id is already registered; the second half then does not run,
// and the plug-in is not added twice.
bool RegisterUnlessListed(CorePluginId id, std::int32_t size, PluginObjectConstructor open,
                          PluginObjectDestructor close)
{
    return EngineGetPluginOffset(id) >= 0 || EngineRegisterPlugin(size, id, open, close) >= 0;
}

}  // namespace

std::vector<std::int32_t> FakeRasterDriver::Slots() const
{
    std::vector<std::int32_t> slots;
    for (const DriverCall& call : calls) {
        slots.push_back(call.slot);
    }
    return slots;
}

FakeRasterDriver& RasterDriver()
{
    return driver;
}

// Looks at the raster itself and does not climb to its parent, so the result is null for a raster
// made without pixels.
FakeSurface* SurfaceOf(const Raster* raster)
{
    return SurfaceSlot(raster);
}

// Widened before shifting, because an alpha of 0x80 or more moved up by 24 would reach the sign
// bit of an int.
std::uint32_t ToWord(ColorRGBA color)
{
    return static_cast<std::uint32_t>(color.alpha) << 24 | static_cast<std::uint32_t>(color.red) << 16 |
           static_cast<std::uint32_t>(color.green) << 8 | color.blue;
}

void RasterDriverTest::RegisterPlugins()
{
    // In the core's order: images before rasters.
    ASSERT_TRUE(RegisterUnlessListed(kPluginIdImages, sizeof(ImageModule), &ImageModuleOpen, &ImageModuleClose));
    ASSERT_TRUE(RegisterUnlessListed(kPluginIdRasters, sizeof(RasterModule), &RasterModuleOpen, &RasterModuleClose));
    // Has to come before any raster is created, since the registration makes room in each raster
    // for the surface pointer.
    extensionOffset =
        RasterRegisterPlugin(sizeof(FakeSurface*), kPluginIdDriverRasters, &Construct, &Destruct, nullptr);
    ASSERT_GE(extensionOffset, 0);
}

void RasterDriverTest::InstallDriverFunctions()
{
    // The base goes first, so that the entries of the fake are the ones left in the table.
    CoreModulesTest::InstallDriverFunctions();
    InstallSlots(std::make_integer_sequence<std::int32_t, kStandardFunctionCount>{});
}

void RasterDriverTest::SetUp()
{
    // Reset before the base starts the engine, since the start already calls the driver; a reset
    // afterwards would lose the context set by then.
    driver = FakeRasterDriver{};
    CoreModulesTest::SetUp();
    // Tests see only their own calls, not the rasters made at start.
    driver.calls.clear();
    driver.constructed = 0;
    driver.destructed = 0;
}

void RasterDriverTest::TearDown()
{
    // Shutting down destroys rasters through the same slots, and a refusal left over from the test
    // would keep Destroy from freeing their surfaces.
    driver.refused.clear();
    CoreModulesTest::TearDown();
}

Image* RasterDriverTest::MakeImage(std::int32_t width, std::int32_t height, ColorRGBA fill)
{
    // Always 32 bits deep, as PixelAt reads a row as an array of ColorRGBA.
    Image* image = ImageCreate(width, height, 32);
    if (image == nullptr || ImageAllocatePixels(image) == nullptr) {
        return nullptr;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            PixelAt(image, x, y) = fill;
        }
    }
    return image;
}

// Gives write access even through a const image, because the pixels lie in separate memory that
// the image only points to.
ColorRGBA& RasterDriverTest::PixelAt(const Image* image, std::int32_t x, std::int32_t y)
{
    return reinterpret_cast<ColorRGBA*>(ImageRow(image, y))[x];
}

}  // namespace ox::test
