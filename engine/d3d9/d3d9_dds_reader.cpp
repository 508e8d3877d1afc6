/*
 * Turns a ".dds" stream into a texture raster, and a name into a texture by finding, opening and
 * reading its file. The checked header picks one of two paths: the file's levels are read straight
 * into a managed device texture, or, for a flat texture whose format or size the device will not
 * keep, the top level is decoded in memory and set into a raster as an image. Cube maps have no
 * second path. The stream is consumed in file order, header, palette, then faces and their levels,
 * so the steps cannot be swapped.
 */
#include "engine/d3d9/d3d9_dds_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/file_function_table.h"
#include "engine/core/image_formats.h"
#include "engine/core/image_raster.h"
#include "engine/core/image_resample.h"
#include "engine/core/os_services.h"
#include "engine/d3d9/d3d9_dds_decode.h"
#include "engine/d3d9/d3d9_dds_format.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_create.h"
#include "engine/d3d9/d3d9_raster_format_choice.h"
#include "engine/d3d9/d3d9_raster_image.h"

namespace ox {

namespace {

constexpr char kExtension[] = ".dds";
constexpr std::uint8_t kFilterLinear = 2;
constexpr std::uint8_t kFilterLinearMipLinear = 6;
// Devices that can filter between the levels of cube textures.
constexpr DWORD kCubeMipCaps = 0x30000;
// Level data that has not arrived is read in pieces, so that a lying size allocates no more than
// the stream holds.
constexpr std::size_t kReadPiece = 0x10000;

std::nullptr_t Refuse(std::uint32_t code)
{
    ErrorReport(kPluginIdCore, code);
    return nullptr;
}

// Takes over the raster: it is destroyed before the report, so the caller must not touch its
// pointer again.
Raster* RefuseRaster(Raster* raster, std::uint32_t code)
{
    RasterDestroy(raster);
    return Refuse(code);
}

// The stream takes a 32-bit count, so a longer length is refused before the cast could cut it;
// 0x100000010 would otherwise become a read of 16 bytes. A short read counts as failure.
bool ReadExactly(Stream* stream, void* buffer, std::uint64_t length)
{
    return length <= UINT32_MAX && StreamRead(stream, buffer, static_cast<std::uint32_t>(length)) == length;
}

// Appends until the vector holds the length: 150000 bytes arrive as 65536, 65536 and 18928. After
// a short read the unfilled tail stays in the vector, so a caller must drop it on false.
bool ReadGrowing(Stream* stream, std::vector<std::uint8_t>& bytes, std::uint64_t length)
{
    while (bytes.size() < length) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, length - bytes.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + piece);
        if (StreamRead(stream, bytes.data() + at, static_cast<std::uint32_t>(piece)) != piece) {
            return false;
        }
    }
    return true;
}

// The size limit keeps the later casts to signed 32-bit values exact. A level count above the full
// chain is refused, so a 256 x 256 file may claim 9 levels but not 10. Cube faces must be square
// because a device cube texture has a single edge length.
bool HeaderIsSound(const DDSHeader& header)
{
    const std::uint32_t required = kDDSFlagCaps | kDDSFlagHeight | kDDSFlagWidth | kDDSFlagPixelFormat;
    return (header.flags & required) != 0 && header.width != 0 && header.height != 0 && header.width <= kDDSMaxSide &&
           header.height <= kDDSMaxSide && DDSLevelCount(header) <= DDSFullChainLength(header.width, header.height) &&
           (!DDSIsCubeMap(header) || header.width == header.height);
}

bool DeviceTakesPlain(D3DFORMAT format)
{
    return format == D3DFMT_R5G6B5 || format == D3DFMT_A1R5G5B5 || D3D9CheckTextureFormat(format);
}

// The adjustment rewrites both values in place with the size the raster would get. File rows go
// into the levels unscaled, so direct reading is possible just when neither side changes.
bool SizeKept(const DDSHeader& header, std::int32_t formatWord)
{
    std::int32_t width = static_cast<std::int32_t>(header.width);
    std::int32_t height = static_cast<std::int32_t>(header.height);
    D3D9AdjustTextureSize(&width, &height, formatWord | kRasterTypeTexture);
    return width == static_cast<std::int32_t>(header.width) && height == static_cast<std::int32_t>(header.height);
}

// A DXT1 block whose first colour is not greater than the second and that uses index 3 is
// transparent somewhere.
bool HasTransparentBlock(const std::uint8_t* blocks, std::uint64_t length)
{
    for (std::uint64_t at = 0; at + 8 <= length; at += 8) {
        const std::uint32_t c0 = blocks[at] | blocks[at + 1] << 8;
        const std::uint32_t c1 = blocks[at + 2] | blocks[at + 3] << 8;
        if (c0 > c1) {
            continue;
        }
        for (std::uint64_t i = 4; i < 8; ++i) {
            const std::uint8_t indices = blocks[at + i];
            // A byte holds four 2-bit indices, lowest first: 0x30 gives 0, 0, 3, 0 and so ends the
            // search at shift 4.
            for (int shift = 0; shift < 8; shift += 2) {
                if ((indices >> shift & 3) == 3) {
                    return true;
                }
            }
        }
    }
    return false;
}

// A raster without pixels of its own over a new managed device texture of the file's format.
Raster* CreateForLevels(const DDSHeader& header, D3DFORMAT format, std::int32_t creationFlags, bool cube)
{
    // A device refuses textures beyond its largest; asking would only make a lying header cost memory.
    if (header.width > d3d9Device.caps.MaxTextureWidth || header.height > d3d9Device.caps.MaxTextureHeight) {
        return Refuse(kErrorRasterFormatNotSupported);
    }
    Raster* raster = RasterCreate(static_cast<std::int32_t>(header.width), static_cast<std::int32_t>(header.height), 0,
                                  creationFlags | kRasterFlagDontAllocate);
    if (raster == nullptr) {
        return nullptr;
    }
    D3D9NativeRaster* data = D3D9RasterData(raster);
    const UINT fileLevels = DDSLevelCount(header);
    if (cube) {
        // Without level filtering for cubes the texture gets one level; ReadFaces then skips the
        // file's smaller levels to reach the next face.
        const UINT levels = (d3d9Device.caps.TextureCaps & kCubeMipCaps) != 0 ? fileLevels : 1;
        if (D3D9RasterCreateCubeTexture(raster, format, levels) == 0) {
            return RefuseRaster(raster, kErrorRasterFormatNotSupported);
        }
    } else {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(d3d9Device.device->CreateTexture(header.width, header.height, fileLevels, 0, format, D3DPOOL_MANAGED,
                                                    &texture, nullptr))) {
            return RefuseRaster(raster, kErrorRasterFormatNotSupported);
        }
        data->object = texture;
        raster->flags &= static_cast<std::uint8_t>(~kRasterFlagDontAllocate);
    }
    data->d3dFormat = format;
    if (DDSIsBlockCompressed(format)) {
        data->mip |= kD3D9CompressedFlag;
    }
    return raster;
}

bool ReadPalette(Stream* stream, Raster* raster)
{
    std::uint8_t* palette = RasterLockPalette(raster, kRasterLockWrite);
    const bool read = palette != nullptr && ReadExactly(stream, palette, kDDSPaletteBytes);
    RasterUnlockPalette(raster);
    return read;
}

// Reads one level straight into the locked level: the lock's pitch times the rows of the level.
bool ReadLevel(Stream* stream, Raster* raster, D3DFORMAT format, std::uint32_t level, bool* transparent)
{
    // The lock comes first because stride, height and pixels are read from the raster as it stands
    // for the locked level. For a 256 x 256 DXT1 level with a stride of 512 the length is 512 * 64
    // = 32768 bytes.
    if (RasterLock(raster, static_cast<std::int32_t>(level), kRasterLockWrite) == nullptr) {
        return false;
    }
    const std::uint64_t length =
        static_cast<std::uint64_t>(raster->stride) * DDSLevelRows(format, static_cast<std::uint32_t>(raster->height));
    const bool read = ReadExactly(stream, raster->pixels, length);
    // The flag is set and not cleared again, so one transparent block in any level or face marks
    // the whole raster.
    if (read && format == D3DFMT_DXT1 && HasTransparentBlock(raster->pixels, length)) {
        *transparent = true;
    }
    RasterUnlock(raster);
    return read;
}

// Takes all levels of one face before the next face. The inner loop runs over the file's level
// count rather than the raster's, because bytes with no place in the raster must still be
// consumed.
bool ReadFaces(Stream* stream, Raster* raster, const DDSHeader& header, D3DFORMAT format, bool cube, bool* transparent)
{
    const std::uint32_t fileLevels = DDSLevelCount(header);
    const std::uint32_t rasterLevels = static_cast<std::uint32_t>(std::max(RasterGetNumLevels(raster), 1));
    for (std::uint32_t face = 0; face < (cube ? kDDSFaceCount : 1); ++face) {
        if (cube && !DDSHasFace(header, face)) {
            continue;
        }
        if (cube) {
            D3D9RasterSetCubeFace(raster, face);
        }
        for (std::uint32_t level = 0; level < fileLevels; ++level) {
            // Skips go by computed size: with one raster level, level 1 of a 128 x 128 DXT1 face
            // is 16 x 16 blocks of 8 bytes, so 2048. A size over 32 bits fails before the cast.
            const bool read = level < rasterLevels
                                  ? ReadLevel(stream, raster, format, level, transparent)
                                  : DDSLevelBytes(format, header.width, header.height, level) <= UINT32_MAX &&
                                        StreamSkip(stream, static_cast<std::uint32_t>(DDSLevelBytes(
                                                               format, header.width, header.height, level)));
            if (!read) {
                return false;
            }
        }
    }
    return true;
}

void SetPixelWord(Raster* raster, std::int32_t word)
{
    raster->format = static_cast<std::uint8_t>((raster->format & ~kRasterFormatPixelMask) |
                                               ((word & kD3D9PixelNibbleMask) >> kRasterFormatShift));
}

// Runs after ReadFaces because the alpha of DXT1 is known only when its blocks have been read.
// Uncompressed RGB formats keep the depth and pixel format given at creation, so just their alpha
// is set here.
void RecordAlphaAndFormat(Raster* raster, const DDSHeader& header, D3DFORMAT format, bool transparent)
{
    D3D9NativeRaster* data = D3D9RasterData(raster);
    if (format == D3DFMT_DXT1) {
        data->hasAlpha = transparent ? 1 : 0;
        raster->depth = 16;
        SetPixelWord(raster, transparent ? kD3D9Format1555 : kD3D9Format565);
    } else if (DDSIsBlockCompressed(format)) {
        data->hasAlpha = 1;
        raster->depth = 16;
        SetPixelWord(raster, kD3D9Format4444);
    } else if ((header.pixelFlags & kDDSPixelFourCC) != 0) {
        const D3D9FormatInfo* info = D3D9GetFormatInfo(format);
        data->hasAlpha = info->alpha;
        raster->depth = info->bits;
        SetPixelWord(raster, info->engineWord);
    } else {
        data->hasAlpha = (header.pixelFlags & kDDSPixelAlpha) != 0 || header.alphaMask != 0 ? 1 : 0;
    }
}

// Reads the palette and the top level and leaves the rest of the stream unread; smaller levels are
// requested through the format word instead of taken from the file. The stream must stand right
// behind the header.
Raster* ReadInSoftware(Stream* stream, const DDSHeader& header, D3DFORMAT format, bool mipmapped)
{
    // Without a decoder the picture would be memory never written.
    if (!DDSCanDecode(format)) {
        return Refuse(kErrorImageFormatNotSupported);
    }
    std::vector<std::uint8_t> palette;
    if (format == D3DFMT_P8 && !ReadGrowing(stream, palette, kDDSPaletteBytes)) {
        return Refuse(kErrorRead);
    }
    std::vector<std::uint8_t> top;
    if (!ReadGrowing(stream, top, DDSLevelBytes(format, header.width, header.height, 0))) {
        return Refuse(kErrorRead);
    }
    const DDSDeviceSupport support{D3D9CheckTextureFormat(D3DFMT_A4R4G4B4), D3D9CheckTextureFormat(D3DFMT_L8)};
    std::int32_t word = 0;
    Image* image = DDSDecodeTopLevel(top.data(), top.size(), format, header.width, header.height,
                                     palette.empty() ? nullptr : palette.data(), support, &word);
    if (image == nullptr) {
        return Refuse(kErrorOutOfMemory);
    }
    // A zero word means the decoder made no choice, so the image itself suggests a format and the
    // driver picks from there. Masking with ~0xFF strips the type bits, which are added again at
    // creation: 0x0504 leaves 0x0500.
    if (word == 0) {
        word =
            D3D9RasterChooseFormat(kRasterTypeTexture, D3D9ImageBestRasterFormat(image) | kRasterTypeTexture) & ~0xFF;
    }
    if (mipmapped) {
        word |= kD3D9FormatBothMipmaps;
    }
    Raster* raster = RasterCreate(image->width, image->height, 0, kRasterTypeTexture | word);
    if (raster == nullptr) {
        ImageDestroy(image);
        return nullptr;
    }
    // From here this is the one image to destroy: the decoded one or its resampled copy. If
    // resampling fails it is null and the raster is refused.
    Image* sized = image;
    if (raster->width != image->width || raster->height != image->height) {
        sized = ImageCreateResampled(image, raster->width, raster->height);
        ImageDestroy(image);
    }
    const bool filled = sized != nullptr && RasterSetFromImage(raster, sized) != nullptr;
    if (sized != nullptr) {
        ImageDestroy(sized);
    }
    return filled ? raster : RefuseRaster(raster, kErrorImageFormatNotSupportedByDriver);
}

// The first candidate file that exists.
struct Candidate {
    std::string file;
};

// Callback of the path search: null ends it, the context lets it go on. The suffix is appended in
// place, which needs the 5 spare bytes that D3D9TextureReadDDS asks for with sizeof kExtension,
// terminator included.
void* KeepFirstExisting(char* fullName, void* context)
{
    auto* candidate = static_cast<Candidate*>(context);
    std::strcat(fullName, kExtension);
    if (FileFunctionTableGet().exists(fullName) != 0) {
        candidate->file = fullName;
        return nullptr;
    }
    return candidate;
}

const char* AfterLastBackslash(const char* name)
{
    const char* slash = std::strrchr(name, '\\');
    return slash != nullptr ? slash + 1 : name;
}

}  // namespace

Raster* D3D9DDSReadStream(Stream* stream)
{
    std::uint8_t bytes[4 + kDDSHeaderBytes];
    if (StreamRead(stream, bytes, sizeof bytes) != sizeof bytes) {
        return Refuse(kErrorRead);
    }
    const std::uint32_t magic = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    const DDSHeader header = DDSParseHeader(bytes + 4);
    if (magic != kDDSMagic || !HeaderIsSound(header)) {
        return Refuse(kErrorRead);
    }
    const bool mipmapped = (header.flags & kDDSFlagMipCount) != 0;
    const std::int32_t mipWord = mipmapped ? kD3D9FormatMipmap : 0;
    const DDSFormatChoice choice = DDSChooseFormat(header);
    const bool cube = DDSIsCubeMap(header);
    if (choice.format == D3DFMT_UNKNOWN || (cube && !choice.cubeAllowed)) {
        return Refuse(kErrorImageFormatNotSupported);
    }
    const bool compressed = DDSIsBlockCompressed(choice.format);
    // Both tests that can lead to ReadInSoftware come before any byte behind the header is read,
    // so that path finds the stream where it expects it.
    if (cube ? !D3D9CheckCubeTextureFormat(choice.format) : !DeviceTakesPlain(choice.format)) {
        return cube ? Refuse(kErrorImageFormatNotSupportedByDriver)
                    : ReadInSoftware(stream, header, choice.format, mipmapped);
    }
    if (!compressed && !SizeKept(header, choice.formatWord | mipWord)) {
        return cube ? Refuse(kErrorImageFormatNotSupportedByDriver)
                    : ReadInSoftware(stream, header, choice.format, mipmapped);
    }
    const std::int32_t creationFlags = kRasterTypeTexture | choice.formatWord | mipWord;
    Raster* raster = !compressed && !cube ? D3D9RasterCreateFromD3DFormat(static_cast<std::int32_t>(header.width),
                                                                          static_cast<std::int32_t>(header.height),
                                                                          choice.format, kRasterTypeTexture | mipWord)
                                          : CreateForLevels(header, choice.format, creationFlags, cube);
    if (raster == nullptr) {
        return Refuse(kErrorRasterFormatNotSupported);
    }
    if (choice.format == D3DFMT_P8 && !ReadPalette(stream, raster)) {
        return RefuseRaster(raster, kErrorRead);
    }
    bool transparent = false;
    if (!ReadFaces(stream, raster, header, choice.format, cube, &transparent)) {
        return RefuseRaster(raster, kErrorRead);
    }
    RecordAlphaAndFormat(raster, header, choice.format, transparent);
    return raster;
}

Texture* D3D9TextureReadDDS(const char* name)
{
    Candidate candidate;
    ImageSearchPath(name, sizeof kExtension, &KeepFirstExisting, &candidate);
    if (candidate.file.empty()) {
        return Refuse(kErrorTextureNotRead);
    }
    const char* path = ImageGetPath();
    // Decides the texture's name. A relative name with an image path set keeps its directories, so
    // walls\brick stays walls\brick; for an absolute name or an empty path just brick is left.
    const bool fromPath = !PathIsAbsolute(name) && path != nullptr && path[0] != '\0';
    Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessRead, candidate.file.c_str());
    if (stream == nullptr) {
        return nullptr;
    }
    Raster* raster = D3D9DDSReadStream(stream);
    StreamClose(stream, nullptr);
    if (raster == nullptr) {
        return nullptr;
    }
    Texture* texture = TextureCreate(raster);
    if (texture == nullptr) {
        RasterDestroy(raster);
        return nullptr;
    }
    texture->filterMode = (raster->format & kRasterFormatMipmap) != 0 ? kFilterLinearMipLinear : kFilterLinear;
    TextureSetName(texture, fromPath ? name : AfterLastBackslash(name));
    return texture;
}

// Depends on the flag that CreateForLevels sets, so a block-compressed file decoded in software
// gives 0.
int D3D9RasterIsCompressed(const Raster* raster)
{
    return (D3D9RasterData(raster)->mip & kD3D9CompressedFlag) != 0 ? 1 : 0;
}

}  // namespace ox
