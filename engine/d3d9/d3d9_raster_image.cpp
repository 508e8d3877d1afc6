/*
 * Converts pixels in both directions between images and device rasters, and picks the raster
 * format that suits an image. The conversions refuse compressed rasters and unsound images, lock
 * the raster through ConversionLocks, then choose a reader or writer by raster depth, pixel nibble
 * and device format. Writing also updates the alpha flag in the raster's native data, which later
 * format choices depend on. D3D9RasterConvertToTrueColour chains the steps: it reads the raster
 * into an image, destroys and recreates the device object, and writes the image back.
 */
#include "engine/d3d9/d3d9_raster_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/error.h"
#include "engine/core/image_resample.h"
#include "engine/core/palette_quantizer.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_create.h"
#include "engine/d3d9/d3d9_raster_format_choice.h"
#include "engine/d3d9/d3d9_raster_lock.h"
#include "engine/d3d9/d3d9_true_colour_rows.h"

namespace ox {

namespace {

constexpr std::uint8_t kPaletteBits = kRasterFormatPalette8 | kRasterFormatPalette4;

void Report(std::uint32_t code)
{
    ErrorReport(kPluginIdCore, code);
}

// Passes the result through, so a caller can report and return in one statement.
int ReportMessage(const char* message, int result)
{
    ErrorReport(kPluginIdCore, ErrorMakeCode(kErrorDriverMessage, message));
    return result;
}

// The raster stores the upper byte of the format word; shifting it back makes it comparable with
// the kD3D9Format constants.
std::int32_t Nibble(const Raster* raster)
{
    return (raster->format & kRasterFormatPixelMask) << 8;
}

// The flag is read from the top raster, so a sub-raster answers for the texture it lies in.
bool Compressed(Raster* raster)
{
    return (D3D9RasterData(D3D9TopRaster(raster))->mip & kD3D9CompressedFlag) != 0;
}

D3DFORMAT TopFormat(Raster* raster)
{
    return D3D9RasterData(D3D9TopRaster(raster))->d3dFormat;
}

const ColorRGBA* RasterPalette(const Raster* raster)
{
    return reinterpret_cast<const ColorRGBA*>(raster->palette);
}

std::uint32_t LoadPixel(const std::uint8_t* row, std::int32_t x, std::int32_t bytes)
{
    // Starting from zero matters because a copy of one or two bytes leaves the upper bytes
    // untouched. The copy also works for rows of any alignment.
    std::uint32_t value = 0;
    std::memcpy(&value, row + x * bytes, static_cast<std::size_t>(bytes));
    return value;
}

// Pixel is the stored width (8, 16 or 32 bits), so each store is one move.
template <typename Pixel> void StorePixel(std::uint8_t* row, std::int32_t x, std::uint32_t value)
{
    // Bits above the stored width are cut off, so a writer must deliver its pixel in the low bits.
    const auto pixel = static_cast<Pixel>(value);
    std::memcpy(row + static_cast<std::ptrdiff_t>(x) * static_cast<std::ptrdiff_t>(sizeof(Pixel)), &pixel,
                sizeof(Pixel));
}

ColorRGBA* ImagePixels(const Image* image, std::int32_t y)
{
    return reinterpret_cast<ColorRGBA*>(ImageRow(image, y));
}

// Every pixel of the shared rectangle of image and locked raster, through a per-pixel function.
template <typename Visit> void ForEachRow(const Image* image, const Raster* raster, Visit visit)
{
    // Taking the smaller width and height keeps both buffers within bounds when image and raster
    // differ in size; pixels outside the shared rectangle stay as they were.
    const std::int32_t width = std::min(image->width, raster->width);
    const std::int32_t height = std::min(image->height, raster->height);
    for (std::int32_t y = 0; y < height; ++y) {
        visit(ImageRow(image, y), raster->pixels + static_cast<std::ptrdiff_t>(y) * raster->stride, width);
    }
}

void ReadWith(const Image* image, const Raster* raster, D3D9PixelReader reader, std::int32_t bytes)
{
    ForEachRow(image, raster, [&](std::uint8_t* imageRow, const std::uint8_t* rasterRow, std::int32_t width) {
        auto* out = reinterpret_cast<ColorRGBA*>(imageRow);
        for (std::int32_t x = 0; x < width; ++x) {
            out[x] = reader(LoadPixel(rasterRow, x, bytes));
        }
    });
}

// A depth without a plain byte size here, such as 24, 64 or 128, gives 0, which ReadRowsByFormat
// reports as unsupported.
std::int32_t BytesOfDepth(std::int32_t depth)
{
    switch (depth) {
    case 4:
    case 8:
        return 1;
    case 16:
        return 2;
    case 32:
        return 4;
    default:
        return 0;
    }
}

void ReadRowsByFormat(const Image* image, Raster* raster)
{
    const D3D9PixelReader reader = D3D9GetPixelReader(TopFormat(raster));
    const std::int32_t bytes = BytesOfDepth(raster->depth);
    if (reader == nullptr || bytes == 0) {
        // A format without a reader has nothing the image could hold.
        Report(kErrorRasterFormatNotSupported);
        return;
    }
    ReadWith(image, raster, reader, bytes);
}

// Each 10-bit colour loses its two lowest bits: red sits in bits 20 to 29, so a shift by 22 leaves
// its upper eight. The 2-bit alpha is spread over the full range by 85, so 1 gives 85 and 3 gives
// 255.
ColorRGBA ReadA2R10G10B10(std::uint32_t p)
{
    return {static_cast<std::uint8_t>(p >> 22), static_cast<std::uint8_t>(p >> 12), static_cast<std::uint8_t>(p >> 2),
            static_cast<std::uint8_t>((p >> 30) * 85)};
}

void ReadRowsTo32(const Image* image, Raster* raster)
{
    const std::int32_t nibble = Nibble(raster);
    // A zero nibble means the engine word does not describe the pixels, so the device format has
    // to choose the reader.
    if (nibble == 0) {
        ReadRowsByFormat(image, raster);
        return;
    }
    switch (raster->depth) {
    case 4:
    case 8: {
        const ColorRGBA* palette = RasterPalette(raster);
        ForEachRow(image, raster, [&](std::uint8_t* imageRow, const std::uint8_t* rasterRow, std::int32_t width) {
            auto* out = reinterpret_cast<ColorRGBA*>(imageRow);
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint8_t v = rasterRow[x];
                // Without a palette the byte is taken as a grey level, opaque, so 0x40 becomes
                // 0x40 in red, green and blue.
                out[x] = palette != nullptr ? palette[v] : ColorRGBA{v, v, v, 0xFF};
            }
        });
        return;
    }
    case 16: {
        // The nibble alone tells the 16-bit layouts apart here; the device format is not
        // consulted.
        const D3DFORMAT format = nibble == kD3D9Format4444   ? D3DFMT_A4R4G4B4
                                 : nibble == kD3D9Format1555 ? D3DFMT_A1R5G5B5
                                 : nibble == kD3D9Format565  ? D3DFMT_R5G6B5
                                 : nibble == kD3D9Format555  ? D3DFMT_X1R5G5B5
                                                             : D3DFMT_UNKNOWN;
        if (format != D3DFMT_UNKNOWN) {
            ReadWith(image, raster, D3D9GetPixelReader(format), 2);
        }
        return;
    }
    // Depth 24 shares this branch because the layouts named below take four bytes per pixel even
    // when only 24 bits hold colour.
    case 24:
    case 32: {
        const D3DFORMAT format = TopFormat(raster);
        if (format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8) {
            ReadWith(image, raster, D3D9GetPixelReader(format), 4);
        } else if (format == D3DFMT_A2R10G10B10) {
            ReadWith(image, raster, &ReadA2R10G10B10, 4);
        } else {
            // At depth 32 the reader of the device format takes over. At depth 24 BytesOfDepth
            // gives 0, so the same call ends in an error report.
            ReadRowsByFormat(image, raster);
        }
        return;
    }
    default:
        Report(kErrorRasterFormatNotSupported);
    }
}

void CopyIndexRows(std::uint8_t* to, std::int32_t toStride, const Image* image, std::int32_t width, std::int32_t height,
                   std::uint8_t mask)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = ImageRow(image, y);
        std::uint8_t* row = to + static_cast<std::ptrdiff_t>(y) * toStride;
        for (std::int32_t x = 0; x < width; ++x) {
            // The mask keeps an index inside its palette: with 16 entries the mask is 0x0F, and a
            // stray 0x2A is stored as 0x0A.
            row[x] = static_cast<std::uint8_t>(from[x] & mask);
        }
    }
}

// Unlocks on leaving what a conversion locked itself.
struct ConversionLocks {
    Raster* raster;
    // These two record what Take locked itself, and the destructor releases nothing else. A lock
    // the caller already held therefore outlives the conversion.
    bool pixels = false;
    bool palette = false;

    // Locks what the conversion needs and the caller has not locked yet. On false the pixel lock
    // may already be taken; the destructor gives it back.
    bool Take(std::int32_t flags, std::uint8_t alreadyBit, std::uint8_t alreadyPaletteBit)
    {
        std::uint8_t* out = nullptr;
        if ((raster->privateFlags & alreadyBit) == 0) {
            // Pixels that are present without the wanted bit mean the raster is locked for another
            // kind of access, so the conversion is refused rather than locking twice.
            if (raster->pixels != nullptr || D3D9NativeRasterLock(&out, raster, flags) == 0) {
                return false;
            }
            pixels = true;
        }
        if ((raster->format & kPaletteBits) != 0 && (raster->privateFlags & alreadyPaletteBit) == 0) {
            if (D3D9NativeRasterLockPalette(&out, raster, flags) == 0) {
                return false;
            }
            palette = true;
        }
        return true;
    }
    ~ConversionLocks()
    {
        // Released in the reverse order of Take, palette before pixels.
        if (palette) {
            D3D9NativeRasterUnlockPalette(nullptr, raster, 0);
        }
        if (pixels) {
            D3D9NativeRasterUnlock(nullptr, raster, 0);
        }
    }
};

void SetAlpha(Raster* raster, std::uint8_t alpha)
{
    D3D9RasterData(raster)->hasAlpha = alpha;
    // A top raster is its own parent. Alpha set on a sub-raster also marks the top raster, but
    // clearing it does not, since other areas of the texture may still hold alpha.
    if (alpha != 0 && raster->parent != raster) {
        D3D9RasterData(D3D9TopRaster(raster))->hasAlpha = 1;
    }
}

// A table of the pixel value of each palette entry, so the pixel loop only indexes it.
template <typename Pixel, typename Write> void MapIndices(Raster* raster, const Image* image, Write write)
{
    // Sized for an 8-bit image. A 4-bit image fills 16 entries, and the mask below keeps the pixel
    // loop from reading the unfilled rest.
    std::uint32_t lookup[256];
    const std::int32_t entries = ImagePaletteEntries(image->depth);
    for (std::int32_t i = 0; i < entries; ++i) {
        lookup[i] = write(image->palette[i]);
    }
    const std::uint8_t mask = static_cast<std::uint8_t>(entries - 1);
    ForEachRow(image, raster, [&](std::uint8_t* imageRow, const std::uint8_t* rasterRow, std::int32_t width) {
        auto* out = const_cast<std::uint8_t*>(rasterRow);
        for (std::int32_t x = 0; x < width; ++x) {
            StorePixel<Pixel>(out, x, lookup[imageRow[x] & mask]);
        }
    });
}

template <typename Pixel, typename Write> void WriteTrueColour(Raster* raster, const Image* image, Write write)
{
    // An indexed image has its palette converted once, at most 256 calls of write, instead of
    // converting each pixel. Pixel must match the raster's stored width, or the rows are stepped
    // wrongly.
    if (image->depth != 32) {
        MapIndices<Pixel>(raster, image, write);
        return;
    }
    ForEachRow(image, raster, [&](std::uint8_t* imageRow, const std::uint8_t* rasterRow, std::int32_t width) {
        auto* out = const_cast<std::uint8_t*>(rasterRow);
        const auto* in = reinterpret_cast<const ColorRGBA*>(imageRow);
        for (std::int32_t x = 0; x < width; ++x) {
            StorePixel<Pixel>(out, x, write(in[x]));
        }
    });
}

std::uint32_t Write8(D3DFORMAT format, ColorRGBA c)
{
    switch (format) {
    case D3DFMT_R3G3B2:
        // Three bits of red, three of green and two of blue: red 0xFF, green 0x80 and blue 0x40
        // give 0xE0, 0x10 and 0x01, together 0xF1.
        return (c.red & 0xE0u) | (c.green & 0xE0u) >> 3 | c.blue >> 6;
    case D3DFMT_A4L4:
        // The weights add up to 100, so white gives 25500, and dividing by 1600 yields 15, the
        // largest value the low four bits can hold.
        return (c.alpha & 0xF0u) | (30u * c.red + 59u * c.green + 11u * c.blue) / 1600;
    case D3DFMT_A8:
        return c.alpha;
    default:
        // Other 8-bit formats have no alpha of their own here, so transparency darkens the value:
        // a luminance of 200 with alpha 128 is stored as 100.
        return D3D9Luminance(c) * c.alpha / 255;
    }
}

void WritePalettisedIndices(Raster* raster, const Image* image)
{
    const std::int32_t width = std::min(image->width, raster->width);
    const std::int32_t height = std::min(image->height, raster->height);
    const std::int32_t entries = ImagePaletteEntries(image->depth);
    CopyIndexRows(raster->pixels, raster->stride, image, width, height, static_cast<std::uint8_t>(entries - 1));
    // The palette belongs to the whole raster, so it is written with level 0 and left alone for
    // smaller levels. A 16-entry image replaces just the first 16 colours.
    if (D3D9RasterData(raster)->lockedLevel == 0 && raster->palette != nullptr) {
        std::memcpy(raster->palette, image->palette, static_cast<std::size_t>(entries) * sizeof(ColorRGBA));
    }
}

// A palettised copy of a 32-bit image, its palette made to fit the raster.
Image* Quantize(const Image* image, std::int32_t depth)
{
    Image* indexed = ImageCreate(image->width, image->height, depth);
    // The caller owns the returned image and must destroy it; each failure path destroys the
    // partial image and returns null.
    if (indexed == nullptr || ImageAllocatePixels(indexed) == nullptr) {
        if (indexed != nullptr) {
            ImageDestroy(indexed);
        }
        return nullptr;
    }
    PaletteQuantizer quantizer;
    if (PaletteQuantizerInit(&quantizer) == 0) {
        ImageDestroy(indexed);
        return nullptr;
    }
    const bool added = PaletteQuantizerAddImage(&quantizer, image, 1.0F) != nullptr;
    if (added) {
        // The order is fixed: the colours are gathered first, the palette is made from them, and
        // the pixels are then matched to it. A depth of 8 allows 256 colours, a depth of 4 allows
        // 16.
        PaletteQuantizerMakePalette(indexed->palette, 1 << depth, &quantizer);
        PaletteQuantizerMatchImage(indexed->pixels, indexed->stride, depth, 0, &quantizer, image);
    }
    // Runs before the failure test, so the quantizer is released on both outcomes.
    PaletteQuantizerDeInit(&quantizer);
    if (!added) {
        ImageDestroy(indexed);
        return nullptr;
    }
    return indexed;
}

// Without palette bits the pixels are written as values. With them, an indexed image is copied as
// it is and a 32-bit one is quantized first.
int RasterFromImage8(Raster* raster, const Image* image)
{
    if ((raster->format & kPaletteBits) == 0) {
        const D3DFORMAT format = TopFormat(raster);
        WriteTrueColour<std::uint8_t>(raster, image, [format](ColorRGBA c) { return Write8(format, c); });
        return 1;
    }
    if (image->depth != 32) {
        WritePalettisedIndices(raster, image);
        return 1;
    }
    Image* indexed = Quantize(image, raster->depth);
    if (indexed == nullptr) {
        return 0;
    }
    D3D9NativeRaster* data = D3D9RasterData(raster);
    // The reduced palette may turn out opaque although the raster was marked with alpha. The
    // nibble then becomes 888 and the flag is cleared, while the palette bits stay. This relies on
    // D3D9RasterFromImage having set hasAlpha beforehand.
    if (data->hasAlpha != 0 && (D3D9ImageBestRasterFormat(indexed) & kD3D9PixelNibbleMask) == kD3D9Format888) {
        raster->format = static_cast<std::uint8_t>((raster->format & ~kRasterFormatPixelMask) | (kD3D9Format888 >> 8));
        data->hasAlpha = 0;
    }
    WritePalettisedIndices(raster, indexed);
    ImageDestroy(indexed);
    return 1;
}

int RasterFromImage16(Raster* raster, const Image* image)
{
    // The common layouts are written inline; the rest through their writers.
    switch (TopFormat(raster)) {
    case D3DFMT_R5G6B5:
        // Red keeps five bits, green six and blue five: red 255, green 128 and blue 8 give 0xF800,
        // 0x0400 and 0x0001, together 0xFC01.
        WriteTrueColour<std::uint16_t>(raster, image, [](ColorRGBA c) {
            return (c.red & 0xF8u) << 8 | (c.green & 0xFCu) << 3 | std::uint32_t{c.blue} >> 3;
        });
        return 1;
    case D3DFMT_X1R5G5B5:
        WriteTrueColour<std::uint16_t>(raster, image, [](ColorRGBA c) {
            return (c.red & 0xF8u) << 7 | (c.green & 0xF8u) << 2 | std::uint32_t{c.blue} >> 3;
        });
        return 1;
    case D3DFMT_A1R5G5B5:
        // The single alpha bit is the top bit of the image's alpha, so 128 and above count as
        // opaque and 127 and below as clear.
        WriteTrueColour<std::uint16_t>(raster, image, [](ColorRGBA c) {
            return (c.alpha & 0x80u) << 8 | (c.red & 0xF8u) << 7 | (c.green & 0xF8u) << 2 | std::uint32_t{c.blue} >> 3;
        });
        return 1;
    case D3DFMT_A4R4G4B4:
        // Each channel keeps its upper four bits: alpha 0x78, red 0x12, green 0x34 and blue 0x56
        // pack to 0x7135.
        WriteTrueColour<std::uint16_t>(raster, image, [](ColorRGBA c) {
            return (c.alpha & 0xF0u) << 8 | (c.red & 0xF0u) << 4 | (c.green & 0xF0u) | std::uint32_t{c.blue} >> 4;
        });
        return 1;
    default:
        break;
    }
    const D3D9PixelWriter writer = D3D9GetPixelWriter(TopFormat(raster));
    if (writer == nullptr) {
        Report(kErrorRasterFormatNotSupported);
        return 1;
    }
    WriteTrueColour<std::uint16_t>(raster, image, writer);
    return 1;
}

constexpr auto kWord8888 = [](ColorRGBA c) {
    return std::uint32_t{c.alpha} << 24 | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
};

// The unused top byte is filled with 0xFF, so the word also reads as opaque where it is taken as
// A8R8G8B8.
constexpr auto kWord888 = [](ColorRGBA c) {
    return 0xFF000000u | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
};

// Callers pass 0xFF000000 for the opaque layout and 0 for the one with alpha, the same split as
// between kWord888 and kWord8888.
void WriteWords8888(Raster* raster, const Image* image, std::uint32_t alphaBits)
{
    ForEachRow(image, raster,
               [alphaBits](const std::uint8_t* imageRow, const std::uint8_t* rasterRow, std::int32_t width) {
                   D3D9WriteRowAsWords8888(const_cast<std::uint8_t*>(rasterRow), imageRow, width, alphaBits);
               });
}

int RasterFromImage32(Raster* raster, const Image* image)
{
    const std::int32_t nibble = Nibble(raster);
    const D3DFORMAT format = TopFormat(raster);
    const bool trueColourImage = image->depth == 32;
    if (nibble == kD3D9Format888) {
        if (trueColourImage) {
            WriteWords8888(raster, image, 0xFF000000u);
        } else {
            WriteTrueColour<std::uint32_t>(raster, image, kWord888);
        }
        SetAlpha(raster, 0);
        return 1;
    }
    if (nibble == kD3D9Format8888) {
        if (trueColourImage) {
            WriteWords8888(raster, image, 0);
        } else {
            WriteTrueColour<std::uint32_t>(raster, image, kWord8888);
        }
        SetAlpha(raster, 1);
        return 1;
    }
    // Any other nibble leaves the layout to the device format, and the alpha flag then comes from
    // the format table.
    const D3D9PixelWriter writer = D3D9GetPixelWriter(format);
    if (writer == nullptr) {
        Report(kErrorRasterFormatNotSupported);
        return 1;
    }
    WriteTrueColour<std::uint32_t>(raster, image, writer);
    const D3D9FormatInfo* info = D3D9GetFormatInfo(format);
    SetAlpha(raster, info != nullptr ? info->alpha : 0);
    return 1;
}

// Scans for the least alpha the image needs. Values of 0 to 15 count as clear and one alpha bit is
// enough for them; the first value from 16 to 254 ends the scan, as it needs real levels. On a
// 16-bit display an image of 0 and 255 gets 1555, and one pixel of 128 makes it 4444 if the device
// takes that.
std::int32_t BestTrueColourFormat(const Image* image)
{
    bool someClear = false;
    const bool deep = D3D9DisplayDepth() > 16;
    for (std::int32_t y = 0; y < image->height; ++y) {
        const ColorRGBA* row = ImagePixels(image, y);
        for (std::int32_t x = 0; x < image->width; ++x) {
            const std::uint8_t alpha = row[x].alpha;
            if (alpha == 0xFF) {
                continue;
            }
            if (alpha > 15) {
                if (deep && D3D9CheckTextureFormat(D3DFMT_A8R8G8B8)) {
                    return kD3D9Format8888;
                }
                return D3D9CheckTextureFormat(D3DFMT_A4R4G4B4) ? kD3D9Format4444 : kD3D9Format1555;
            }
            someClear = true;
        }
    }
    if (someClear) {
        return deep && D3D9CheckTextureFormat(D3DFMT_A8R8G8B8) ? kD3D9Format8888 : kD3D9Format1555;
    }
    return deep && D3D9CheckTextureFormat(D3DFMT_X8R8G8B8) ? kD3D9Format888 : kD3D9Format565;
}

std::int32_t BestPalettisedFormat(const Image* image)
{
    const std::int32_t entries = ImagePaletteEntries(image->depth);
    const std::int32_t palette = image->depth == 4 ? kD3D9FormatPalette4 : kD3D9FormatPalette8;
    const bool opaque = std::all_of(image->palette, image->palette + entries,
                                    [](const ColorRGBA& entry) { return entry.alpha == 0xFF; });
    // A translucent palette entry matters only if a pixel uses it, so the pixels are searched just
    // when the palette is not fully opaque.
    if (!opaque) {
        for (std::int32_t y = 0; y < image->height; ++y) {
            const std::uint8_t* row = ImageRow(image, y);
            for (std::int32_t x = 0; x < image->width; ++x) {
                if (ImagePaletteColor(image, row[x]).alpha != 0xFF) {
                    return palette | kD3D9Format8888;
                }
            }
        }
    }
    return palette | kD3D9Format888;
}

// Expects the raster's pixels, and its palette if it has one, to be locked for reading by the
// caller.
int ImageFromRasterLocked(Image* image, Raster* raster)
{
    if (image->depth == 32) {
        ReadRowsTo32(image, raster);
        return 1;
    }
    if (image->depth != 8) {
        return ReportMessage("Conversion from rasters to 4bit images is not supported", 1);
    }
    if (raster->depth != 8 || Nibble(raster) == 0) {
        return ReportMessage("Conversion from non palettised rasters to 8bit images is not supported", 1);
    }
    const std::int32_t width = std::min(image->width, raster->width);
    const std::int32_t height = std::min(image->height, raster->height);
    for (std::int32_t y = 0; y < height; ++y) {
        std::memcpy(ImageRow(image, y), raster->pixels + static_cast<std::ptrdiff_t>(y) * raster->stride,
                    static_cast<std::size_t>(width));
    }
    const ColorRGBA* palette = RasterPalette(raster);
    // The image gets a complete palette of 256 colours; a raster without one, such as a luminance
    // raster, yields a grey ramp so that its bytes still show as their own brightness.
    for (std::int32_t i = 0; i < 256; ++i) {
        const auto grey = static_cast<std::uint8_t>(i);
        image->palette[i] = palette != nullptr ? palette[i] : ColorRGBA{grey, grey, grey, 0xFF};
    }
    return 1;
}

// Whether the device takes the format for a raster of this kind (type and cube flag).
bool SupportedForKind(const Raster* raster, D3DFORMAT format)
{
    const bool cube = D3D9RasterIsCubeMap(raster);
    if (raster->type == kRasterTypeCameraTexture) {
        return cube ? D3D9CheckRenderTargetCubeFormat(format) : D3D9CheckRenderTargetFormat(format);
    }
    return cube ? D3D9CheckCubeTextureFormat(format) : D3D9CheckTextureFormat(format);
}

// Must run while the raster still has its device data, because the alpha flag and the cube flag
// steer the choice. The last fallbacks, 565 and 1555, are answered without a check.
std::int32_t TrueColourNibble(const Raster* raster)
{
    const bool deep = D3D9DisplayDepth() > 16;
    if (!D3D9RasterHasAlpha(raster)) {
        return deep && SupportedForKind(raster, D3DFMT_X8R8G8B8) ? kD3D9Format888 : kD3D9Format565;
    }
    if (deep && SupportedForKind(raster, D3DFMT_A8R8G8B8)) {
        return kD3D9Format8888;
    }
    return SupportedForKind(raster, D3DFMT_A4R4G4B4) ? kD3D9Format4444 : kD3D9Format1555;
}

}  // namespace

int D3D9RasterConvertToTrueColour(Raster* raster)
{
    Image* image = ImageCreate(raster->width, raster->height, 32);
    if (image == nullptr) {
        return 0;
    }
    int result = 0;
    if (ImageAllocatePixels(image) != nullptr && D3D9ImageFromRaster(image, raster, 0) != 0) {
        const std::int32_t flags = TrueColourNibble(raster) | raster->type | kD3D9FormatBothMipmaps;
        // From here the image holds the only copy of the pixels. If the create or the write fails,
        // the result is 0 and the old contents are gone.
        D3D9NativeRasterDestroy(nullptr, raster, 0);
        result = D3D9NativeRasterCreate(nullptr, raster, flags) != 0 && D3D9RasterFromImage(raster, image, 0) != 0;
    }
    ImageDestroy(image);
    return result;
}

bool D3D9ImageIsSound(const Image* image)
{
    if (image == nullptr || (image->depth != 4 && image->depth != 8 && image->depth != 32)) {
        Report(kErrorImageDepthNotHandled);
        return false;
    }
    // A 4-bit image also stores one byte per pixel, so only depth 32 needs four. The 64-bit type
    // keeps a huge width from wrapping around and passing the stride test.
    const std::int64_t rowBytes = static_cast<std::int64_t>(image->width) * (image->depth == 32 ? 4 : 1);
    const bool sized =
        image->width > 0 && image->height > 0 && image->stride >= rowBytes &&
        static_cast<std::int64_t>(image->stride) * image->height <= std::numeric_limits<std::int32_t>::max();
    if (!sized || image->pixels == nullptr || (image->depth != 32 && image->palette == nullptr)) {
        Report(kErrorInvalidArgument);
        return false;
    }
    return true;
}

std::int32_t D3D9ImageBestRasterFormat(const Image* image)
{
    return image->depth == 32 ? BestTrueColourFormat(image) : BestPalettisedFormat(image);
}

int D3D9ImageFromRaster(void* out, void* in, std::int32_t)
{
    auto* image = static_cast<Image*>(out);
    auto* raster = static_cast<Raster*>(in);
    if (Compressed(raster)) {
        return ReportMessage("Conversion from compressed rasters is not supported.", 0);
    }
    if (!D3D9ImageIsSound(image)) {
        return 0;
    }
    // The destructor unlocks after the conversion has produced its result, on each return below.
    ConversionLocks locks{raster};
    if (!locks.Take(kRasterLockRead, kD3D9LockedRead, kD3D9PaletteLocked)) {
        return 0;
    }
    return ImageFromRasterLocked(image, raster);
}

int D3D9RasterFromImage(void* out, void* in, std::int32_t)
{
    auto* raster = static_cast<Raster*>(out);
    const auto* given = static_cast<const Image*>(in);
    if (Compressed(raster)) {
        return ReportMessage("Conversion to compressed rasters is not supported.", 0);
    }
    if (!D3D9ImageIsSound(given)) {
        return 0;
    }
    D3D9NativeRaster* data = D3D9RasterData(raster);
    // The alpha flag is settled before any pixel is written, because the 8-bit path reads it after
    // quantizing. A normal raster takes it from the image, a P8 raster from its nibble, and the
    // rest from the format table, keeping the old flag for an unlisted format.
    if (raster->type == kRasterTypeNormal) {
        SetAlpha(raster, D3D9RasterFormatOf(D3D9ImageBestRasterFormat(given)).alpha);
    } else if (TopFormat(raster) == D3DFMT_P8) {
        SetAlpha(raster, Nibble(raster) == kD3D9Format8888 ? 1 : 0);
    } else {
        const D3D9FormatInfo* info = D3D9GetFormatInfo(TopFormat(raster));
        SetAlpha(raster, info != nullptr ? info->alpha : data->hasAlpha);
    }
    Image* resampled = nullptr;
    // The writers cover just the rectangle both sides share, so an image of another size is
    // resampled to fill the raster. The copy is owned here and destroyed at the end.
    if (given->width != raster->width || given->height != raster->height) {
        resampled = ImageCreateResampled(given, raster->width, raster->height);
        if (resampled == nullptr) {
            return 0;
        }
    }
    const Image* image = resampled != nullptr ? resampled : given;
    int result = 0;
    {
        // The inner scope ends the locks before the resampled copy is destroyed and the result
        // returned.
        ConversionLocks locks{raster};
        if (locks.Take(kRasterLockWrite | 0x4, kD3D9LockedWrite, kD3D9PaletteLockedWrite)) {
            switch (raster->depth) {
            case 4:
            case 8:
                result = RasterFromImage8(raster, image);
                break;
            case 16:
                result = RasterFromImage16(raster, image);
                break;
            case 24:
            case 32:
                result = RasterFromImage32(raster, image);
                break;
            case 64:
            case 128:
                result = 1;
                break;
            default:
                Report(kErrorRasterFormatNotSupported);
                result = 1;
                break;
            }
        }
    }
    if (resampled != nullptr) {
        ImageDestroy(resampled);
    }
    return result;
}

int D3D9NativeImageFindRasterFormat(void* out, void* in, std::int32_t creationFlags)
{
    auto* description = static_cast<Raster*>(out);
    const auto* image = static_cast<const Image*>(in);
    const std::int32_t type = creationFlags & kRasterTypeMask;
    // Type 3 and types above the camera texture have no raster format, so they are refused before
    // the image is looked at.
    if (type == 3 || type > kRasterTypeCameraTexture) {
        Report(kErrorImageFormatNotSupportedByDriver);
        return 0;
    }
    if (!D3D9ImageIsSound(image)) {
        return 0;
    }
    description->width = image->width;
    description->height = image->height;
    description->stride = 0;
    // These types do not take their format from the image: the caller's flags are stored as given
    // and the image's size is kept unadjusted.
    if (type == kRasterTypeZBuffer || type == kRasterTypeCamera) {
        D3D9RasterSetFormat(description, creationFlags);
        return 1;
    }
    // A 4-bit image (a 1- or 4-bit file) is held as an 8-bit palettised raster.
    const std::int32_t best = D3D9WidenPalette4(D3D9ImageBestRasterFormat(image));
    D3D9AdjustTextureSize(&description->width, &description->height, creationFlags);
    // A normal raster keeps the caller's flags except the mipmap ones. The other types keep
    // nothing but the mipmap flags and the type, so the pixel format found for the image replaces
    // the requested one.
    const std::int32_t flags = type == kRasterTypeNormal ? best | (creationFlags & ~kD3D9FormatBothMipmaps)
                                                         : type | best | (creationFlags & kD3D9FormatBothMipmaps);
    D3D9RasterSetFormat(description, flags);
    return 1;
}

}  // namespace ox
