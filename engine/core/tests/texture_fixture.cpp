/*
 * Adds texture support to the fake raster driver by replacing entries in the engine's device
 * record and standard function table. Device requests it does not know go on to the handler that
 * was there before, and format queries are answered by the earlier function first, so that driver
 * must be installed already. Native textures are written as a fixed head followed by sized levels,
 * and the reader rebuilds raster and texture from the same layout. Tests steer it through one
 * shared FakeTextureDriver, which installing resets.
 */
#include "texture_fixture.h"

#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"
#include "engine/core/stream.h"
#include "engine/core/stream_typed.h"

namespace ox::test {

namespace {

FakeTextureDriver textureDriver;
DeviceRequestHandler forwardedHandler = nullptr;
StandardFunction forwardedFindFormat = nullptr;

int AnswerRequest(std::int32_t request, void* out, void* in, std::int32_t argument)
{
    // The identifier is stored even when it is 0; the return value is what tells the caller that
    // the request was refused.
    if (request == kDeviceRequestDeviceIdentifier) {
        *static_cast<std::uint32_t*>(out) = textureDriver.deviceId;
        return textureDriver.deviceId != 0 ? 1 : 0;
    }
    return forwardedHandler(request, out, in, argument);
}

int SetRaster(void* out, void* in, std::int32_t)
{
    static_cast<Texture*>(out)->raster = static_cast<Raster*>(in);
    return 1;
}

int FindFormat(void* out, void* in, std::int32_t type)
{
    const int answer = forwardedFindFormat(out, in, type);
    // The format bits sit in the type word shifted up by kRasterFormatShift. They are shifted back
    // down, masked to the two mipmap bits and added after the earlier function has filled in the
    // raster.
    if (textureDriver.honourMipmapFlags) {
        static_cast<Raster*>(out)->format |=
            static_cast<std::uint8_t>((type >> kRasterFormatShift) & (kRasterFormatMipmap | kRasterFormatAutoMipmap));
    }
    return answer;
}

// The fake body: filter word, name, mask, width, height, format byte, level count, then per level
// its size and bytes.
struct FakeBodyHead {
    // The head goes to and from the stream as raw memory, so the field order here is the stored
    // layout.
    std::uint32_t filterAddressing;
    char name[kTextureNameSize];
    char mask[kTextureNameSize];
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t format;
    std::uint32_t levels;
};

int NativeSize(void* out, void* in, std::int32_t)
{
    const FakeSurface* surface = SurfaceOf(static_cast<Texture*>(in)->raster);
    std::uint32_t size = sizeof(FakeBodyHead);
    for (const auto& level : surface->levels) {
        // The 4 is the size word in front of each level. The sum must match what NativeWrite
        // emits: levels of 16 and 4 bytes add 20 and 8 to the head.
        size += 4 + static_cast<std::uint32_t>(level.size());
    }
    *static_cast<std::uint32_t*>(out) = size;
    return 1;
}

int NativeWrite(void* out, void* in, std::int32_t)
{
    auto* stream = static_cast<Stream*>(out);
    const auto* texture = static_cast<const Texture*>(in);
    const FakeSurface* surface = SurfaceOf(texture->raster);
    FakeBodyHead head{};
    head.filterAddressing = TextureGetFilterAddressing(texture);
    std::memcpy(head.name, texture->name, kTextureNameSize);
    std::memcpy(head.mask, texture->mask, kTextureNameSize);
    head.width = static_cast<std::uint32_t>(texture->raster->width);
    head.height = static_cast<std::uint32_t>(texture->raster->height);
    head.format = texture->raster->format;
    head.levels = static_cast<std::uint32_t>(surface->levels.size());
    if (StreamWrite(stream, &head, sizeof head) == nullptr) {
        return 0;
    }
    for (const auto& level : surface->levels) {
        const auto size = static_cast<std::uint32_t>(level.size());
        if (StreamWrite(stream, &size, 4) == nullptr || StreamWrite(stream, level.data(), size) == nullptr) {
            return 0;
        }
    }
    return 1;
}

int NativeRead(void* out, void* in, std::int32_t)
{
    // Counted before any check, so refused reads count as well.
    ++textureDriver.nativeReads;
    auto* stream = static_cast<Stream*>(out);
    FakeBodyHead head{};
    // A forced failure is tested first and leaves the stream untouched. The size limits keep a
    // damaged head from asking for a huge raster.
    if (textureDriver.failNativeRead || StreamRead(stream, &head, sizeof head) != sizeof head || head.width > 4096 ||
        head.height > 4096) {
        return 0;
    }
    // The stored format byte goes back into the creation flags, so that the new raster gets the
    // same level layout as the written one.
    Raster* raster = RasterCreate(static_cast<std::int32_t>(head.width), static_cast<std::int32_t>(head.height), 32,
                                  kRasterTypeTexture | static_cast<std::int32_t>(head.format << kRasterFormatShift));
    if (raster == nullptr) {
        return 0;
    }
    FakeSurface* surface = SurfaceOf(raster);
    // The level count and then each stored size must equal those of the new surface before bytes
    // are read into it, so no read can run past a level's buffer. The first mismatch or short read
    // ends the loop.
    bool read = head.levels == surface->levels.size();
    for (std::size_t i = 0; read && i < surface->levels.size(); ++i) {
        std::uint32_t size = 0;
        read = StreamRead(stream, &size, 4) == 4 && size == surface->levels[i].size() &&
               StreamRead(stream, surface->levels[i].data(), size) == size;
    }
    Texture* texture = read ? TextureCreate(raster) : nullptr;
    if (texture == nullptr) {
        // No texture has taken the raster over at this point, so it has to be destroyed here.
        RasterDestroy(raster);
        return 0;
    }
    // The names come from the stream and may lack a terminator, so the last byte is forced to zero
    // before they are used as strings.
    head.name[kTextureNameSize - 1] = '\0';
    head.mask[kTextureNameSize - 1] = '\0';
    TextureSetName(texture, head.name);
    TextureSetMaskName(texture, head.mask);
    TextureSetFilterAddressing(texture, head.filterAddressing);
    *static_cast<Texture**>(in) = texture;
    return 1;
}

}  // namespace

FakeTextureDriver& TextureDriver()
{
    return textureDriver;
}

void InstallTextureDriver()
{
    // Each earlier function is saved before its slot is overwritten. Run this once per set of
    // engine tables: a second run would save AnswerRequest and FindFormat as their own forwarding
    // targets, and they would call themselves without end.
    textureDriver = FakeTextureDriver{};
    forwardedHandler = engineInstance->deviceRecord.requestHandler;
    engineInstance->deviceRecord.requestHandler = &AnswerRequest;
    forwardedFindFormat = engineInstance->standardFunctions[kStandardImageFindRasterFormat];
    engineInstance->standardFunctions[kStandardImageFindRasterFormat] = &FindFormat;
    engineInstance->standardFunctions[kStandardTextureSetRaster] = &SetRaster;
    engineInstance->standardFunctions[kStandardNativeTextureGetSize] = &NativeSize;
    engineInstance->standardFunctions[kStandardNativeTextureWrite] = &NativeWrite;
    engineInstance->standardFunctions[kStandardNativeTextureRead] = &NativeRead;
}

Texture* MakeFakeTexture(const char* name, std::int32_t width, std::int32_t height, std::uint8_t format,
                         std::uint8_t seed)
{
    Raster* raster = RasterCreate(width, height, 32, kRasterTypeTexture | format << kRasterFormatShift);
    if (raster == nullptr) {
        return nullptr;
    }
    // The counter runs on from one level to the next and wraps as a byte: seed 254 gives 254, 255,
    // 0, 1. Different seeds thus make textures that can be told apart.
    std::uint8_t value = seed;
    for (auto& level : SurfaceOf(raster)->levels) {
        for (auto& byte : level) {
            byte = value++;
        }
    }
    Texture* texture = TextureCreate(raster);
    TextureSetName(texture, name);
    return texture;
}

std::string LevelBytes(const Texture* texture)
{
    std::string bytes;
    for (const auto& level : SurfaceOf(texture->raster)->levels) {
        bytes.append(level.begin(), level.end());
        // A mark closes each level, so the level boundaries take part in the comparison along with
        // the bytes.
        bytes += '|';
    }
    return bytes;
}

}  // namespace ox::test
