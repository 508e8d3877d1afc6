/*
 * Describes the sample textures as small records and turns a record into a file path or into raw
 * RGBA pixels. Helper functions fill a record from a folder, a name and a colour, and
 * TextureCatalogue gathers the records, ground materials with their normal maps first. No pixels
 * exist until TextureImage computes them at the side length the caller asks for. The record's
 * pattern decides whether the colour fades by row, the alpha follows a shape, or neither. Grain is
 * drawn from a shared random generator, so the order in which grained images are made changes
 * their pixels.
 */
#include "content/builder/texture_catalogue.h"

#include "content/builder/map_script.h"
#include "content/builder/terrain_world.h"
#include "platform/crt/random.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {

namespace {

// Fields not set here keep the defaults of STexture: alpha 255, no grain and the flat pattern. The
// other helpers build on this record and change only what differs.
STexture Solid(const char* folder, const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b,
               ETextureFile file = ETextureFile::kPng)
{
    STexture texture;
    texture.folder = folder;
    texture.name = name;
    texture.file = file;
    texture.r = r;
    texture.g = g;
    texture.b = b;
    return texture;
}

STexture Grained(const char* folder, const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    STexture texture = Solid(folder, name, r, g, b);
    texture.grain = true;
    return texture;
}

// The sky's sides, seen from inside a box raised 80 units and scaled by 4 around the camera: the top
// face takes the first row's blue, the horizon falls 0.58 of the way down, the bottom face takes the fog.
STexture Sky()
{
    STexture texture = Solid("skybox/", "sky", 70, 125, 205);
    texture.pattern = ETexturePattern::kSkyFade;
    texture.fadeR = kFogRed;
    texture.fadeG = kFogGreen;
    texture.fadeB = kFogBlue;
    texture.fadeRow = 0.58f;
    return texture;
}

// A texture of one colour whose alpha draws the pattern.
STexture Shaped(const char* folder, const std::string& name, ETexturePattern pattern, std::uint8_t r, std::uint8_t g,
                std::uint8_t b)
{
    // The explicit DDS format replaces Solid's PNG default, so TexturePath ends these names in
    // ".dds".
    STexture texture = Solid(folder, name, r, g, b, ETextureFile::kDdsA8R8G8B8);
    texture.pattern = pattern;
    return texture;
}

// The number becomes part of the base name: Lens(2, ...) is stored as
// "data/textures/effects/lens2.dds".
STexture Lens(int number, ETexturePattern pattern, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return Shaped("effects/", "lens" + std::to_string(number), pattern, r, g, b);
}

// The alpha of a lens pattern at the distance from the centre, 1 at the middle of an edge.
float LensAlpha(ETexturePattern pattern, float radius)
{
    // A linear peak of 1 at the middle that reaches 0 at halfWidth on either side. For the ring,
    // radius 0.6 gives 1 - 0.1 / 0.2 = 0.5, and nothing is left below 0.5 or above 0.9.
    const auto band = [radius](float middle, float halfWidth) {
        return std::max(0.0f, 1.0f - std::fabs(radius - middle) / halfWidth);
    };
    switch (pattern) {
    case ETexturePattern::kSoftDisc:
        // The corners of the square lie up to about 1.41 from the centre, where the formula is
        // negative. The clamp keeps the later conversion to an unsigned byte in range.
        return std::max(0.0f, 1.0f - radius * radius);
    case ETexturePattern::kRing:
        return band(0.7f, 0.2f);
    case ETexturePattern::kSmallDisc:
        // 0.16 is the square of 0.4, the radius where the alpha reaches 0. Radius 0.2 gives 1 -
        // 0.04 / 0.16 = 0.75.
        return std::max(0.0f, 1.0f - radius * radius / 0.16f);
    case ETexturePattern::kHalo:
        return 0.6f * band(0.5f, 0.45f);
    // These have no radial shape. TextureImage deals with all three itself and does not ask for
    // their alpha here.
    case ETexturePattern::kFlat:
    case ETexturePattern::kSkyFade:
    case ETexturePattern::kBeam:
        break;
    }
    return 1.0f;
}

std::uint8_t Blend(std::uint8_t from, std::uint8_t to, float share)
{
    // The work is done in float so that a fade towards a darker value can go down, and the 0.5
    // rounds to nearest: from 200 to 100 at share 0.25 gives 175.5, stored as 175. The share must
    // lie between 0 and 1 for the result to fit a byte.
    return static_cast<std::uint8_t>(static_cast<float>(from) + (static_cast<float>(to) - from) * share + 0.5f);
}

}  // namespace

std::vector<STexture> TextureCatalogue()
{
    // Row i colours the name at kTerrainTextures[i], so both lists must keep the same order.
    const std::uint8_t ground[4][3] = {{70, 140, 50}, {90, 90, 95}, {125, 110, 100}, {200, 180, 120}};
    std::vector<STexture> textures;
    for (int i = 0; i < 4; ++i) {
        textures.push_back(Grained("environment/", kTerrainTextures[i], ground[i][0], ground[i][1], ground[i][2]));
        // 128, 128, 255 is the usual encoding of a normal pointing straight out of the surface;
        // the grain tilts it a little from pixel to pixel.
        textures.push_back(Grained("environment/", std::string(kTerrainTextures[i]) + kNormalMapSuffix, 128, 128, 255));
    }
    const std::vector<STexture> solids = {
        Solid("environment/", "crate", 150, 100, 50),
        Solid("environment/", "barrier", 200, 60, 40),
        Solid("environment/", "boulder", 110, 105, 100),
        Solid("vehicles/", "light_car", 250, 210, 20),
        Solid("vehicles/", "medium_car", 40, 90, 200),
        Solid("vehicles/", "heavy_car", 100, 40, 140),
        Solid("vehicles/", "tanker", 200, 120, 30),
        Solid("vehicles/", "drone_skin", 60, 60, 60),
        Solid("vehicles/", "tyre", 25, 25, 25),
        Solid("vehicles/", "korvath_hull", 140, 20, 20),
        Solid("vehicles/", "korvath_spinner", 220, 220, 230),
        Solid("vehicles/", "korvath_pod", 90, 30, 30),
        Solid("vehicles/", "korvath_track", 50, 45, 40),
        Solid("vehicles/", "korvath_radar", 160, 170, 60),
        Solid("vehicles/", "korvath_pipes", 120, 120, 130),
        Solid("vehicles/", "korvath_damaged", 60, 40, 30),
        Solid("weapons/", "weapon_mount", 80, 80, 85),
        Solid("weapons/", "weapon_body", 100, 100, 110),
        Solid("weapons/", "weapon_barrel", 40, 40, 45),
        Solid("weapons/", "muzzle_flash", 255, 200, 120),
        Solid("weapons/", "laser_flash", 120, 220, 255),
        Solid("weapons/", "missile", 200, 200, 200),
        Solid("buildings/", "building_light", 200, 200, 170),
        Solid("buildings/", "building_medium", 170, 190, 200),
        Solid("buildings/", "building_heavy", 160, 160, 140),
        Solid("buildings/", "building_depot", 190, 140, 90),
        Solid("buildings/", "building_damaged", 70, 60, 50),
        Solid("buildings/", "building_roof", 120, 60, 50),
        Solid("gibs/", "gib_metal", 90, 85, 80),
        // Particles are soft round puffs; beams a bright core along u; decals a scorch and a ring.
        Shaped("effects/", "smoke", ETexturePattern::kSoftDisc, 150, 150, 150),
        Shaped("effects/", "fire", ETexturePattern::kSoftDisc, 255, 140, 40),
        Shaped("effects/", "spark", ETexturePattern::kSoftDisc, 255, 240, 180),
        Shaped("effects/", "dirt", ETexturePattern::kSoftDisc, 110, 90, 60),
        Shaped("effects/", "Laser", ETexturePattern::kBeam, 255, 80, 60),
        Shaped("effects/", "Laser02", ETexturePattern::kBeam, 90, 255, 120),
        Shaped("effects/", "dronelaser", ETexturePattern::kBeam, 90, 160, 255),
        Shaped("decals/", "decal_scorchA", ETexturePattern::kSoftDisc, 30, 25, 20),
        Shaped("decals/", "crater_large", ETexturePattern::kRing, 70, 60, 50),
        Sky(),
        Lens(1, ETexturePattern::kSoftDisc, 255, 244, 214),
        Lens(2, ETexturePattern::kRing, 214, 232, 255),
        Lens(3, ETexturePattern::kSmallDisc, 228, 255, 222),
        Lens(4, ETexturePattern::kHalo, 255, 222, 242),
        Solid("clutter/", "clutter_tuft", 160, 230, 30),
        Solid("clutter/", "clutter_dry_tuft", 190, 120, 30),
        Solid("clutter/", "clutter_gravel", 70, 60, 110),
        Solid("clutter/", "clutter_stone", 160, 150, 190),
        Solid("clutter/", "clutter_pebble", 235, 235, 225),
        Solid("clutter/", "clutter_twig", 100, 55, 20),
    };
    textures.insert(textures.end(), solids.begin(), solids.end());
    return textures;
}

std::string TexturePath(const STexture& texture)
{
    // Both DDS formats share the one extension; only kPng gets ".png".
    return "data/textures/" + texture.folder + texture.name + (texture.file == ETextureFile::kPng ? ".png" : ".dds");
}

SRgbaImage TextureImage(const STexture& texture, std::int32_t side)
{
    SRgbaImage image;
    image.width = side;
    image.height = side;
    image.pixels.reserve(static_cast<std::size_t>(side) * side * 4);
    // A grained channel moves by -8 to 8 and is clamped, so 255 can end between 247 and 255 but
    // does not wrap to a dark value. Without grain the generator is not called, so plain textures
    // leave its sequence untouched.
    const auto vary = [&](std::uint8_t value) {
        if (!texture.grain) {
            return value;
        }
        const int shifted = value + crt::Random() % 17 - 8;
        return static_cast<std::uint8_t>(shifted < 0 ? 0 : shifted > 255 ? 255 : shifted);
    };
    for (std::int32_t i = 0; i < side * side; ++i) {
        if (texture.pattern == ETexturePattern::kSkyFade) {
            // The integer division gives the row index, and dividing by side - 1 puts the first
            // row at 0 and the last at exactly 1.
            const float row = static_cast<float>(i / side) / static_cast<float>(side - 1);
            // With side 256 and a fade row of 0.58, row 74 is about half faded and every row from
            // 148 down has the full fade colour.
            const float share = std::min(1.0f, row / texture.fadeRow);
            image.pixels.insert(image.pixels.end(),
                                {Blend(texture.r, texture.fadeR, share), Blend(texture.g, texture.fadeG, share),
                                 Blend(texture.b, texture.fadeB, share), texture.a});
            continue;
        }
        std::uint8_t alpha = texture.a;
        if (texture.pattern != ETexturePattern::kFlat) {
            const float half = 0.5f * static_cast<float>(side);
            // Half a pixel is added to measure from pixel centres, which keeps the shape
            // symmetric. For side 4 the columns fall at -0.75, -0.25, 0.25 and 0.75.
            const float dx = (static_cast<float>(i % side) + 0.5f - half) / half;
            const float dy = (static_cast<float>(i / side) + 0.5f - half) / half;
            // A beam depends on the row alone, so it stays even along its length. On side 4 the
            // outer rows get 0.25 and the inner rows 0.75.
            const float shape = texture.pattern == ETexturePattern::kBeam
                                    ? 1.0f - std::fabs(dy)
                                    : LensAlpha(texture.pattern, std::sqrt(dx * dx + dy * dy));
            // The shape replaces the record's own alpha rather than scaling it.
            alpha = static_cast<std::uint8_t>(255.0f * shape + 0.5f);
        }
        // A braced list is evaluated left to right, so a grained pixel takes its three draws in
        // the order red, green, blue.
        image.pixels.insert(image.pixels.end(), {vary(texture.r), vary(texture.g), vary(texture.b), alpha});
    }
    return image;
}

}  // namespace content
