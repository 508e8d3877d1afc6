#pragma once
// Every texture of the sample content: the terrain's materials and their normal maps, each model's
// textures, the particles' sprites, the sky and the
// terrain clutter (in colours the ground does not use). Each is one colour (the ground and normal maps with a little
// seeded grain, the sky fading from its blue at the top to the fog's colour at the horizon, the lens flare's four in
// pale tints whose alpha draws a shape that clears to 0 at the rim), so a picture shows which texture it came from; the
// light car's colour is used by no other texture. Base names are unique ignoring case and extension and at most 31
// characters long.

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

// How the colour spreads over the image.
enum class ETexturePattern {
    kFlat,
    kSkyFade,    // the colour on the top row, fading to the fade colour at the fade row and kept below it
    kSoftDisc,   // alpha falling from the centre to the rim
    kRing,       // alpha in a band at 0.7 of the radius
    kSmallDisc,  // alpha within 0.4 of the radius
    kHalo,       // faint alpha in a wide band at half the radius
    kBeam        // alpha full along the middle row, falling to 0 at the top and bottom edges
};

struct STexture {
    std::string folder;  // under data/textures/, with its trailing "/"
    std::string name;    // base name
    ETextureFile file = ETextureFile::kPng;
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool grain = false;
    ETexturePattern pattern = ETexturePattern::kFlat;
    std::uint8_t fadeR = 0, fadeG = 0, fadeB = 0;
    float fadeRow = 1.0f;  // a fraction of the height
};

std::vector<STexture> TextureCatalogue();
// The file's path under the run folder: "data/textures/" + folder + name + extension.
std::string TexturePath(const STexture& texture);
// The texture's pixels; the grain is drawn from the game's generator as it stands.
SRgbaImage TextureImage(const STexture& texture, std::int32_t side);

}  // namespace content
