#pragma once

#include <cstdint>
#include <string>

#include "engine/core/texture.h"
#include "image_files_fixture.h"
#include "raster_driver_fixture.h"

namespace ox::test {

// What the texture side of the fake driver was asked and answers.
struct FakeTextureDriver {
    std::uint32_t deviceId = 0;  // request 22; 0 refuses it
    std::int32_t nativeReads = 0;
    bool failNativeRead = false;
    // When set, the raster-format query keeps the mipmap and automatic-mipmap bits it is given.
    bool honourMipmapFlags = false;
};

FakeTextureDriver& TextureDriver();

// Answers texture set raster, the native-texture slots (a plain body of the texture's settings,
// names, size and every level's bytes) and device request 22, on top of the fake raster driver.
// Installed before engine start, as the texture module's open builds the logo raster through it.
void InstallTextureDriver();

template <typename Base> class WithTextures : public Base {
protected:
    void InstallDriverFunctions() override
    {
        Base::InstallDriverFunctions();
        InstallTextureDriver();
    }

    // A texture around a new 32-bit raster (creation flags 4 plus the format byte), every level's
    // bytes set from the seed.
    static Texture* MakeTexture(const char* name, std::int32_t width, std::int32_t height, std::uint8_t format,
                                std::uint8_t seed);
};

using TextureTest = WithTextures<RasterDriverTest>;
using TextureFilesTest = WithTextures<ImageFilesTest>;

Texture* MakeFakeTexture(const char* name, std::int32_t width, std::int32_t height, std::uint8_t format,
                         std::uint8_t seed);

template <typename Base>
Texture* WithTextures<Base>::MakeTexture(const char* name, std::int32_t width, std::int32_t height, std::uint8_t format,
                                         std::uint8_t seed)
{
    return MakeFakeTexture(name, width, height, format, seed);
}

// Every byte of every level, for comparing textures.
std::string LevelBytes(const Texture* texture);

}  // namespace ox::test
