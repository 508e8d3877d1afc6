/*
 * Converts textures to and from a binary stream body: a struct chunk with a fixed head, an
 * optional palette, and the stored levels of each face, each led by its byte count. The writer
 * first measures the body by locking the levels, because the chunk header carries the length. The
 * reader checks the head, makes a raster from it in one of three ways, confirms that the raster
 * came out as described, and then fills palette and levels. Writer and reader must keep the same
 * field order.
 */
#include "engine/d3d9/d3d9_native_texture.h"

#include <algorithm>
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/raster.h"
#include "engine/core/stream.h"
#include "engine/core/stream_typed.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_dds_format.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_create.h"
#include "engine/d3d9/d3d9_raster_format_choice.h"

namespace ox {

namespace {

constexpr std::uint32_t kPlatformId = 9;
// The struct chunk header plus the fields of WriteHead: 8 bytes of words, the two names, 8 bytes
// of formats, 4 of size and 4 single bytes.
constexpr std::uint32_t kFixedBodySize = 100;
constexpr std::uint32_t kSizeWithoutRaster = 84;
constexpr std::uint32_t kPalette8Bytes = 1024;
constexpr std::uint32_t kPalette4Bytes = 128;
constexpr std::uint32_t kWritePiece = 1024;
constexpr std::uint8_t kFlagAlpha = 0x01;
constexpr std::uint8_t kFlagCube = 0x02;
constexpr std::uint8_t kFlagDeviceMips = 0x04;
constexpr std::uint8_t kFlagCompressed = 0x08;
// Devices that can filter between the levels of cube textures.
constexpr DWORD kCubeMipCaps = 0x30000;

// The fixed part of the body after the struct chunk header.
struct NativeHead {
    std::uint32_t platform;
    std::uint32_t filterAddressing;
    char name[kTextureNameSize];
    char mask[kTextureNameSize];
    // The raster's format byte shifted to its place in the creation flags, as FormatWordOf builds
    // it.
    std::uint32_t formatWord;
    std::uint32_t d3dFormat;
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t depth;
    // The full count, even when just the first level is stored because the device makes the
    // others.
    std::uint8_t levels;
    std::uint8_t type;
    std::uint8_t flags;
};

std::uint32_t PaletteBytes(std::uint32_t formatWord)
{
    if ((formatWord & kD3D9FormatPalette8) != 0) {
        return kPalette8Bytes;
    }
    return (formatWord & kD3D9FormatPalette4) != 0 ? kPalette4Bytes : 0;
}

std::uint32_t FormatWordOf(const Raster* raster)
{
    return static_cast<std::uint32_t>(raster->format) << kRasterFormatShift;
}

bool DeviceMakesLevels(const Raster* raster)
{
    return (D3D9RasterData(raster)->mip & kD3D9DeviceMipFlag) != 0;
}

// At least 1, so that a mipmapped raster reporting no levels still stores its base.
std::int32_t LevelCount(Raster* raster)
{
    return (raster->format & kRasterFormatMipmap) != 0 ? std::max(RasterGetNumLevels(raster), 1) : 1;
}

// Levels the device generates are left out of the stream; MatchesHead makes sure the loading
// device generates them too.
std::int32_t LevelsStored(Raster* raster)
{
    return DeviceMakesLevels(raster) ? 1 : LevelCount(raster);
}

// The bytes of the locked level as the device lays them out.
std::uint32_t LockedLevelBytes(const Raster* raster)
{
    // A sub-raster shares the device object of its top raster, so the format comes from there,
    // while stride and height are those of the raster that was locked.
    const D3DFORMAT format = D3D9RasterData(D3D9TopRaster(const_cast<Raster*>(raster)))->d3dFormat;
    const std::uint32_t rows = DDSLevelRows(format, static_cast<std::uint32_t>(raster->height));
    return static_cast<std::uint32_t>(raster->stride) * rows;
}

// 0 when a level cannot be locked.
std::uint32_t BodySize(Raster* raster)
{
    std::uint32_t levels = 0;
    for (std::int32_t level = LevelsStored(raster) - 1; level >= 0; --level) {
        if (RasterLock(raster, level, kRasterLockRead) == nullptr) {
            return 0;
        }
        // Each level costs a 4-byte count besides its data. Two levels of 4096 and 1024 bytes on a
        // cube map give (4100 + 1028) * 6 = 30768, and 30868 with the fixed part and no palette.
        levels += 4 + LockedLevelBytes(raster);
        RasterUnlock(raster);
    }
    // Just the current face is measured; the faces of a cube map have equal sizes.
    const std::uint32_t faces = D3D9RasterIsCubeMap(raster) ? kDDSFaceCount : 1;
    return kFixedBodySize + PaletteBytes(FormatWordOf(raster)) + levels * faces;
}

std::uint8_t FlagsOf(Raster* raster)
{
    const D3D9NativeRaster* data = D3D9RasterData(raster);
    return static_cast<std::uint8_t>((data->hasAlpha != 0 ? kFlagAlpha : 0) |
                                     (D3D9RasterIsCubeMap(raster) ? kFlagCube : 0) |
                                     (DeviceMakesLevels(raster) ? kFlagDeviceMips : 0) |
                                     ((data->mip & kD3D9CompressedFlag) != 0 ? kFlagCompressed : 0));
}

bool WriteHead(Stream* stream, const Texture* texture, Raster* raster, std::uint32_t length)
{
    const std::uint32_t words[2] = {kPlatformId, TextureGetFilterAddressing(texture)};
    const std::uint32_t format[2] = {FormatWordOf(raster), D3D9RasterData(raster)->d3dFormat};
    const std::uint16_t size[2] = {static_cast<std::uint16_t>(raster->width),
                                   static_cast<std::uint16_t>(raster->height)};
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(raster->depth),
                                   static_cast<std::uint8_t>(LevelCount(raster)), raster->type, FlagsOf(raster)};
    // The length counts the chunk header too, but the size stored in that header covers what
    // follows it, hence the subtraction. The && chain fixes the field order and stops at the first
    // failed write.
    return StreamWriteChunkHeader(stream, kChunkStruct, length - kChunkHeaderSize, kChunkWriteVersion,
                                  kChunkWriteBuild) != nullptr &&
           StreamWriteInt32(stream, words, sizeof words) != nullptr &&
           StreamWrite(stream, texture->name, kTextureNameSize) != nullptr &&
           StreamWrite(stream, texture->mask, kTextureNameSize) != nullptr &&
           StreamWriteInt32(stream, format, sizeof format) != nullptr &&
           StreamWriteInt16(stream, size, sizeof size) != nullptr &&
           StreamWrite(stream, bytes, sizeof bytes) != nullptr;
}

bool WritePalette(Stream* stream, Raster* raster)
{
    const std::uint32_t bytes = PaletteBytes(FormatWordOf(raster));
    if (bytes == 0) {
        return true;
    }
    const std::uint8_t* palette = RasterLockPalette(raster, kRasterLockRead);
    const bool written = palette != nullptr && StreamWrite(stream, palette, bytes) != nullptr;
    RasterUnlockPalette(raster);
    return written;
}

bool WriteLevel(Stream* stream, Raster* raster, std::int32_t level)
{
    if (RasterLock(raster, level, kRasterLockRead) == nullptr) {
        return false;
    }
    const std::uint32_t bytes = LockedLevelBytes(raster);
    // The count goes out first so that ReadLevel can compare it with its own level before taking
    // any pixels.
    bool written = StreamWriteInt32(stream, &bytes, sizeof bytes) != nullptr;
    // A level of 2500 bytes goes out as 1024, 1024 and 452; std::min keeps the last piece inside
    // the level.
    for (std::uint32_t at = 0; written && at < bytes; at += kWritePiece) {
        written = StreamWrite(stream, raster->pixels + at, std::min(kWritePiece, bytes - at)) != nullptr;
    }
    RasterUnlock(raster);
    return written;
}

// Calls the level function for each face (six of a cube texture, face 0 first) and each of its
// levels, until one fails; the raster is left on face 0.
template <typename LevelFunction>
bool ForEachStoredLevel(Raster* raster, bool cube, std::int32_t levels, LevelFunction levelFunction)
{
    bool done = true;
    for (std::uint32_t face = 0; done && face < (cube ? kDDSFaceCount : 1); ++face) {
        if (cube) {
            // A lock reaches the face held in the raster's record, so the face has to change
            // before its levels are visited.
            D3D9RasterSetCubeFace(raster, face);
        }
        for (std::int32_t level = 0; done && level < levels; ++level) {
            done = levelFunction(level);
        }
    }
    if (cube) {
        D3D9RasterSetCubeFace(raster, 0);
    }
    return done;
}

bool WriteLevels(Stream* stream, Raster* raster)
{
    return ForEachStoredLevel(raster, D3D9RasterIsCubeMap(raster), LevelsStored(raster),
                              [&](std::int32_t level) { return WriteLevel(stream, raster, level); });
}

// On false the head may be partly filled and must not be used.
bool ReadHead(Stream* stream, NativeHead* head)
{
    std::uint32_t version = 0;
    if (!StreamFindChunk(stream, kChunkStruct, nullptr, &version)) {
        return false;
    }
    std::uint32_t words[2];
    std::uint32_t format[2];
    std::uint16_t size[2];
    std::uint8_t bytes[4];
    if (!StreamReadInt32(stream, words, sizeof words) ||
        StreamRead(stream, head->name, kTextureNameSize) != kTextureNameSize ||
        StreamRead(stream, head->mask, kTextureNameSize) != kTextureNameSize ||
        !StreamReadInt32(stream, format, sizeof format) || !StreamReadInt16(stream, size, sizeof size) ||
        StreamRead(stream, bytes, sizeof bytes) != sizeof bytes) {
        return false;
    }
    head->platform = words[0];
    head->filterAddressing = words[1];
    head->formatWord = format[0];
    head->d3dFormat = format[1];
    head->width = size[0];
    head->height = size[1];
    head->depth = bytes[0];
    head->levels = bytes[1];
    head->type = bytes[2];
    head->flags = bytes[3];
    // Names must end inside their fields, the size must be a picture's and the count a chain's. A
    // dictionary holds textures: camera and depth rasters belong to a device's frame, not to a file.
    return head->platform == kPlatformId && std::memchr(head->name, '\0', kTextureNameSize) != nullptr &&
           std::memchr(head->mask, '\0', kTextureNameSize) != nullptr && head->width != 0 && head->height != 0 &&
           head->levels != 0 && head->levels <= DDSFullChainLength(head->width, head->height) &&
           (head->type == kRasterTypeNormal || head->type == kRasterTypeTexture);
}

// Type in the low byte, format bits in the second: type 4 with format word 0x8500 gives 0x8504.
// Higher bits of the word are dropped.
std::int32_t CreationType(const NativeHead& head)
{
    return head.type | static_cast<std::int32_t>(head.formatWord & 0xFF00);
}

// Without the mipmap bit the stored count is ignored, and one level is created and read.
std::uint32_t ChunkLevels(const NativeHead& head)
{
    return (head.formatWord & kD3D9FormatMipmap) != 0 ? head.levels : 1;
}

// The managed device texture behind a raster made without pixels, for compressed and cube bodies.
bool CreateDeviceTexture(Raster* raster, const NativeHead& head)
{
    D3D9NativeRaster* data = D3D9RasterData(raster);
    const D3DFORMAT format = head.d3dFormat;
    const UINT levels = ChunkLevels(head);
    // The device is asked to make the levels only if both mip bits are set and it can do so for
    // the format.
    const bool bothMipBits = (head.formatWord & kD3D9FormatBothMipmaps) == kD3D9FormatBothMipmaps;
    if ((head.flags & kFlagCube) != 0) {
        if (levels > 1 && (d3d9Device.caps.TextureCaps & kCubeMipCaps) == 0) {
            return false;
        }
        if (bothMipBits && D3D9CheckAutoMipmapCubeFormat(format)) {
            data->mip |= kD3D9DeviceMipFlag;
        }
        if (D3D9RasterCreateCubeTexture(raster, format, levels) == 0) {
            return false;
        }
    } else {
        if (bothMipBits && D3D9CheckAutoMipmapFormat(format)) {
            // Set before the texture is made, since the usage below is taken from this bit.
            data->mip |= kD3D9DeviceMipFlag;
        }
        IDirect3DTexture9* texture = nullptr;
        const DWORD usage = (data->mip & kD3D9DeviceMipFlag) != 0 ? D3DUSAGE_AUTOGENMIPMAP : 0;
        // Managed resources survive a device reset, so the raster is not put on the restore list
        // here.
        if (FAILED(d3d9Device.device->CreateTexture(head.width, head.height, levels, usage, format, D3DPOOL_MANAGED,
                                                    &texture, nullptr))) {
            return false;
        }
        data->object = texture;
    }
    // The raster was created without pixels; now that it has a device texture, the flag must go.
    raster->flags &= static_cast<std::uint8_t>(~kRasterFlagDontAllocate);
    data->d3dFormat = format;
    data->hasAlpha = (head.flags & kFlagAlpha) != 0 ? 1 : 0;
    if ((head.flags & kFlagCompressed) != 0) {
        data->mip |= kD3D9CompressedFlag;
    }
    return true;
}

// Compressed and cube bodies get a raster without pixels and then a device texture; a word with no
// format bits beyond the mip bits is created from the D3D format; the rest goes through
// RasterCreate with the format bits. Null on failure.
Raster* CreateRaster(const NativeHead& head)
{
    const bool compressed = (head.flags & kFlagCompressed) != 0;
    // The flag comes from the stream, so the format must really be block-compressed and usable as
    // a texture on this device.
    if (compressed && (!DDSIsBlockCompressed(head.d3dFormat) || !D3D9CheckTextureFormat(head.d3dFormat))) {
        return nullptr;
    }
    if (compressed || (head.flags & kFlagCube) != 0) {
        Raster* raster =
            RasterCreate(head.width, head.height, head.depth, CreationType(head) | kRasterFlagDontAllocate);
        if (raster != nullptr && !CreateDeviceTexture(raster, head)) {
            RasterDestroy(raster);
            return nullptr;
        }
        return raster;
    }
    if ((head.formatWord & ~static_cast<std::uint32_t>(kD3D9FormatBothMipmaps)) == 0) {
        return D3D9RasterCreateFromD3DFormat(head.width, head.height, head.d3dFormat,
                                             static_cast<std::int32_t>(head.formatWord) | head.type);
    }
    Raster* raster = RasterCreate(head.width, head.height, head.depth, CreationType(head));
    if (raster != nullptr) {
        // The head says this body is not compressed, so FlagsOf must not report it as such later.
        D3D9RasterData(raster)->mip &= static_cast<std::uint8_t>(~kD3D9CompressedFlag);
    }
    return raster;
}

// Levels are copied as raw bytes, so the device format and size must equal the stored ones
// exactly; creation may have settled on another format. A stream written with device-made levels
// has just the first one, so this raster must be able to generate the rest.
bool MatchesHead(Raster* raster, const NativeHead& head)
{
    const bool deviceMips = DeviceMakesLevels(raster);
    return ((head.flags & kFlagDeviceMips) == 0 || deviceMips) && FormatWordOf(raster) == head.formatWord &&
           D3D9RasterData(raster)->d3dFormat == head.d3dFormat && raster->width == head.width &&
           raster->height == head.height;
}

bool ReadPalette(Stream* stream, Raster* raster, const NativeHead& head)
{
    const std::uint32_t bytes = PaletteBytes(head.formatWord);
    if (bytes == 0) {
        return true;
    }
    std::uint8_t* palette = RasterLockPalette(raster, kRasterLockWrite);
    const bool read = palette != nullptr && StreamRead(stream, palette, bytes) == bytes;
    RasterUnlockPalette(raster);
    return read;
}

// A level size beyond the level the device made is refused: nothing is written past it.
bool ReadLevel(Stream* stream, Raster* raster, std::int32_t level)
{
    if (RasterLock(raster, level, kRasterLockWrite) == nullptr) {
        return false;
    }
    std::uint32_t bytes = 0;
    // The order matters: the count must be read and checked against the locked level before
    // StreamRead fills the pixels. A smaller count is accepted and fills just the start of the
    // level.
    const bool read = StreamReadInt32(stream, &bytes, sizeof bytes) != nullptr && bytes <= LockedLevelBytes(raster) &&
                      StreamRead(stream, raster->pixels, bytes) == bytes;
    RasterUnlock(raster);
    return read;
}

bool ReadLevels(Stream* stream, Raster* raster, const NativeHead& head)
{
    const bool cube = (head.flags & kFlagCube) != 0;
    const std::int32_t levels = DeviceMakesLevels(raster) ? 1 : static_cast<std::int32_t>(ChunkLevels(head));
    // Writing a level must not make the driver generate the others over the stored ones.
    const std::uint8_t autoMipmap = raster->format & kRasterFormatAutoMipmap;
    raster->format &= static_cast<std::uint8_t>(~kRasterFormatAutoMipmap);
    const bool read =
        ForEachStoredLevel(raster, cube, levels, [&](std::int32_t level) { return ReadLevel(stream, raster, level); });
    // Put back after a failed read as well.
    raster->format |= autoMipmap;
    return read;
}

}  // namespace

int D3D9NativeTextureStandardGetSize(void* out, void* in, std::int32_t)
{
    const auto* texture = static_cast<const Texture*>(in);
    const std::uint32_t size = texture->raster != nullptr ? BodySize(texture->raster) : kSizeWithoutRaster;
    // BodySize answers 0 when a level cannot be locked; out is then left alone.
    if (size == 0) {
        return 0;
    }
    *static_cast<std::uint32_t*>(out) = size;
    return 1;
}

int D3D9NativeTextureStandardWrite(void* out, void* in, std::int32_t)
{
    auto* stream = static_cast<Stream*>(out);
    const auto* texture = static_cast<const Texture*>(in);
    Raster* raster = texture->raster;
    if (raster == nullptr) {
        return 0;
    }
    // Measured before anything is written, so a raster that cannot be locked leaves the stream
    // untouched. A failure further on leaves a partial body behind.
    const std::uint32_t length = BodySize(raster);
    return length != 0 && WriteHead(stream, texture, raster, length) && WritePalette(stream, raster) &&
                   WriteLevels(stream, raster)
               ? 1
               : 0;
}

int D3D9NativeTextureStandardRead(void* out, void* in, std::int32_t)
{
    auto* stream = static_cast<Stream*>(out);
    // Despite its name, in is where the resulting texture pointer is stored; it stays null unless
    // the whole read succeeds.
    auto** result = static_cast<Texture**>(in);
    *result = nullptr;
    NativeHead head{};
    if (!ReadHead(stream, &head)) {
        return 0;
    }
    Raster* raster = CreateRaster(head);
    if (raster == nullptr) {
        return 0;
    }
    // The match comes before the pixel reads, since those rely on the raster's layout. No texture
    // owns the raster yet, so it is destroyed here.
    if (!MatchesHead(raster, head) || !ReadPalette(stream, raster, head) || !ReadLevels(stream, raster, head)) {
        RasterDestroy(raster);
        return 0;
    }
    Texture* texture = TextureCreate(raster);
    if (texture == nullptr) {
        RasterDestroy(raster);
        return 0;
    }
    // Keeps the filter mode and the two addressing fields, 16 bits in all: 0x00011106 becomes
    // 0x1106.
    TextureSetFilterAddressing(texture, head.filterAddressing & 0xFFFF);
    TextureSetName(texture, head.name);
    TextureSetMaskName(texture, head.mask);
    *result = texture;
    return 1;
}

}  // namespace ox
