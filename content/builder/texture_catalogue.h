#pragma once
// Every texture of the sample content: the terrain's materials and their normal maps, each model's
// textures, the spawn definitions' icons with their "b" twins, and the particles' sprites. Each is one
// colour (the ground and normal maps with a little seeded grain), so a picture shows which texture it
// came from; the light car's colour is used by no other texture. Base names are unique ignoring case
// and extension and at most 31 characters long.

#include "content/builder/dds_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

enum class ETextureFile {
    kPng,
    kDdsA8R8G8B8,
    kDdsDxt1
};

struct STexture {
    std::string folder;  // under data/textures/, with its trailing "/"
    std::string name;    // base name
    ETextureFile file = ETextureFile::kPng;
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool grain = false;
};

std::vector<STexture> TextureCatalogue();
// The file's path under the run folder: "data/textures/" + folder + name + extension.
std::string TexturePath(const STexture& texture);
// The texture's pixels; the grain is drawn from the game's generator as it stands.
SRgbaImage TextureImage(const STexture& texture, std::int32_t side);

}  // namespace content
