/*
 * Synthesises the menus' pictures and sounds and writes them under a run folder. Each picture is
 * painted from a small function of position, except the level's map, which the layout map code
 * draws. All pictures are gathered in one list and written as PNGs, and only when the last one has
 * succeeded are the sounds computed and written. The first failure ends the work with its reason,
 * and files written before it stay on disk. No state is kept between calls.
 */
#include "content/builder/menu_content.h"

#include "content/builder/layout_map.h"
#include "content/builder/output_files.h"
#include "content/builder/png_writer.h"
#include "content/builder/sound_catalogue.h"
#include "platform/fsound/sound_file_writer.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace content {

namespace {

constexpr const char* kHudFolder = "data/textures/hud/";
constexpr std::int32_t kIconSide = 64;
constexpr float kTwoPi = 6.2831853f;
// Peak of a full-scale tone in 16-bit units. The envelopes and mixes here stay within -1 to 1, so
// a sample stays within -10000 to 10000 and the cast to short cannot overflow.
constexpr float kLoudness = 10000.0f;

struct SColour {
    std::uint8_t r, g, b;
};

// The colour of a pixel (x, y from the top left, in 0 to 1), with its alpha.
using Painter = std::function<void(float x, float y, SColour* colour, std::uint8_t* alpha)>;

// Calls the painter once for each pixel, row by row from the top, with the position of the pixel's
// centre: at 64 wide, x runs from 0.5 / 64, about 0.008, to about 0.992, so shapes around 0.5 come
// out symmetric. Colour and alpha start again at opaque black for each pixel, so a painter may
// leave alpha alone, as the bar and the loading pictures do.
SRgbaImage Paint(std::int32_t width, std::int32_t height, const Painter& painter)
{
    SRgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            SColour colour{0, 0, 0};
            std::uint8_t alpha = 255;
            painter((x + 0.5f) / width, (y + 0.5f) / height, &colour, &alpha);
            std::uint8_t* pixel = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
            pixel[3] = alpha;
        }
    }
    return image;
}

// A filled disc with a white rim; outside it transparent.
SRgbaImage Disc(SColour fill)
{
    return Paint(kIconSide, kIconSide, [fill](float x, float y, SColour* colour, std::uint8_t* alpha) {
        // Distance from the centre as a share of the side: on the 64 pixel icon the fill reaches
        // 25.6 pixels out and the white rim about 30.7. Beyond that the pixels are still white,
        // but with alpha 0.
        const float r = std::hypot(x - 0.5f, y - 0.5f);
        *colour = r > 0.4f ? SColour{255, 255, 255} : fill;
        *alpha = r > 0.48f ? 0 : 255;
    });
}

// Stops each channel at 255, because a float past that has no defined conversion to a byte. At
// 1.3, {210, 230, 90} becomes 255, 255 and about 117, so the hue shifts a little where channels
// saturate. Nothing clamps below 0, so the factor must not be negative.
SColour Scaled(SColour c, float f)
{
    auto s = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::fmin(255.0f, v * f)); };
    return {s(c.r), s(c.g), s(c.b)};
}

// The spawn screen puts world x = z = 0 at the map's lower right corner and a level square of a fixed
// side over its width, x growing leftwards and z upwards; a smaller level fills the lower right part.
SRgbaImage SelectionMap(const SLevelLayout& layout)
{
    SMapPlacement placement;
    placement.width = kSelectionMapSide;
    placement.height = kSelectionMapSide;
    // A level with an extent of 1536 gets 512 * 1536 / 3072 = 256 pixels, and left and top both
    // become 512 - 256 = 256, so it meets the right and bottom edges exactly. An extent of 3072
    // fills the picture from 0.
    placement.side = static_cast<float>(kSelectionMapSide) * layout.extent / kSelectionMapLevelSide;
    placement.left = static_cast<float>(kSelectionMapSide) - placement.side;
    placement.top = placement.left;
    return LayoutMapImage(layout, placement);
}

struct SMenuPicture {
    std::string path;
    SRgbaImage image;
};

std::vector<SMenuPicture> MenuPictures(const SLevelLayout& layout)
{
    const std::string hud = kHudFolder;
    const std::string selection = kSelectionFolder;
    const SColour light{210, 230, 90};
    const SColour medium{90, 170, 230};
    const SColour heavy{230, 90, 90};
    const SColour barrels{230, 160, 60};
    const SColour grey{110, 110, 110};
    std::vector<SMenuPicture> pictures;
    // Spawn icons by class, a brighter twin for the selected point and a grey one for a point not held;
    // the "b" twins are the second fuel depot's.
    const struct {
        const char* name;
        SColour colour;
    } icons[] = {
        {"L_Spawn", light},
        {"L_Spawn_Selected", Scaled(light, 1.3f)},
        {"M_Spawn", medium},
        {"M_Spawn_Selected", Scaled(medium, 1.3f)},
        {"M_Spawn_Disabled", grey},
        {"H_Spawn", heavy},
        {"H_Spawn_Selected", Scaled(heavy, 1.3f)},
        {"H_Spawn_Disabled", grey},
        {"mapbarrels", barrels},
        {"MapBarrelsCaptured", Scaled(barrels, 1.3f)},
        {"mapbarrelsburning", {60, 30, 20}},
        {"mapbarrelsb", Scaled(barrels, 0.8f)},
        {"MapBarrelsCapturedb", Scaled(barrels, 1.1f)},
        {"mapbarrelsburningb", {50, 25, 15}},
    };
    for (const auto& icon : icons) {
        pictures.push_back({hud + icon.name + ".png", Disc(icon.colour)});
    }
    // The Korvath marker points up the picture, the tank's forward direction.
    pictures.push_back({hud + "korvath.png", Paint(32, 32, [](float x, float y, SColour* colour, std::uint8_t* alpha) {
                            *colour = {200, 40, 40};
                            *alpha = std::fabs(x - 0.5f) < 0.5f * y ? 255 : 0;
                        })});
    // Red climbs from about 80 at the left to about 230 at the right while green and blue stay, so
    // the bar turns from green to yellow.
    pictures.push_back({selection + "spawn-bar.png", Paint(64, 16, [](float x, float, SColour* colour, std::uint8_t*) {
                            *colour = {static_cast<std::uint8_t>(80 + 150 * x), 200, 60};
                        })});
    const struct {
        const char* name;
        SColour top;
        SColour bottom;
    } loading[] = {
        {"Fueldepot-LDSCR", {200, 150, 60}, {60, 40, 20}},
        {"Korvath-LDSCR", {150, 40, 40}, {30, 10, 10}},
        {"Tankers-LDSCR", {60, 120, 160}, {20, 30, 50}},
    };
    for (const auto& picture : loading) {
        pictures.push_back({selection + picture.name + ".png",
                            Paint(256, 256, [picture](float, float y, SColour* colour, std::uint8_t*) {
                                // The bytes widen to int before the subtraction, so a falling
                                // channel works too: red from 200 to 60 gives 200 - 140 * 0.5 =
                                // 130 at mid-height.
                                auto mix = [y](std::uint8_t a, std::uint8_t b) {
                                    return static_cast<std::uint8_t>(a + (b - a) * y);
                                };
                                *colour = {mix(picture.top.r, picture.bottom.r), mix(picture.top.g, picture.bottom.g),
                                           mix(picture.top.b, picture.bottom.b)};
                            })});
    }
    pictures.push_back({selection + kSelectionMapName, SelectionMap(layout)});
    return pictures;
}

// A tone whose pitch runs from one frequency to the other, under the envelope.
std::vector<short> Tone(float seconds, float fromHz, float toHz, const std::function<float(float)>& envelope)
{
    const int count = static_cast<int>(seconds * kSoundRate);
    std::vector<short> samples(static_cast<std::size_t>(count));
    float phase = 0.0f;
    for (int i = 0; i < count; ++i) {
        // The share of the tone played, from 0 to just under 1, not seconds. The envelope gets the
        // same value, so one envelope fits any length.
        const float t = static_cast<float>(i) / count;
        // Summing the phase from the pitch of the moment keeps the wave continuous while the pitch
        // moves. Taking the sine of pitch times time would sweep too far: a tone from 330 to 660
        // Hz would end near 990 Hz.
        phase += kTwoPi * (fromHz + (toHz - fromHz) * t) / kSoundRate;
        samples[static_cast<std::size_t>(i)] = static_cast<short>(kLoudness * envelope(t) * std::sin(phase));
    }
    return samples;
}

// Two soft notes a fifth apart, fading in and out so that the loop joins without a click.
std::vector<short> CalmLoop()
{
    const int count = 4 * kSoundRate;
    std::vector<short> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kSoundRate;
        // The swell is 0 at 0 and 4 seconds and 1 at 2 seconds, and the notes complete 880 and
        // 1320 whole cycles in that time. The 4 here and the 4 in the sample count have to change
        // together.
        const float swell = 0.5f - 0.5f * std::cos(kTwoPi * t / 4.0f);
        const float value = 0.5f * std::sin(kTwoPi * 220.0f * t) + 0.3f * std::sin(kTwoPi * 330.0f * t);
        samples[static_cast<std::size_t>(i)] = static_cast<short>(kLoudness * swell * value);
    }
    return samples;
}

bool WriteMenuSounds(const std::string& runFolder, std::string& error)
{
    const auto click = [](float t) { return std::exp(-12.0f * t); };
    const auto phrase = [](float t) { return std::sin(3.1415927f * t); };
    const struct {
        std::string path;
        std::vector<short> samples;
        bool ogg;
    } sounds[] = {
        {"data/sounds/ui/menuclick.wav", Tone(0.06f, 1800.0f, 1200.0f, click), false},
        {"data/sounds/ui/menuhover.wav", Tone(0.04f, 900.0f, 900.0f, click), false},
        {"data/music/background.ogg", CalmLoop(), true},
        {"data/music/success.ogg", Tone(2.0f, 330.0f, 660.0f, phrase), true},
        {"data/music/failed.ogg", Tone(2.0f, 440.0f, 220.0f, phrase), true},
    };
    for (const auto& sound : sounds) {
        const std::string path = runFolder + "/" + sound.path;
        MakeParentFolders(path);
        std::string reason;
        // The flag picks the encoder, not the file name, so it has to agree with the extension in
        // the table.
        const bool written = sound.ogg ? fsound::WriteMonoOggVorbis(path, sound.samples, kSoundRate, reason)
                                       : fsound::WriteMonoWav16(path, sound.samples, kSoundRate, reason);
        if (!written) {
            error = "cannot write the sound " + path + ": " + reason;
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteMenuContent(const SLevelLayout& layout, const std::string& runFolder, std::string& error)
{
    for (const SMenuPicture& picture : MenuPictures(layout)) {
        const std::string path = runFolder + "/" + picture.path;
        if (!WritePng(picture.image, path)) {
            error = "cannot write the picture " + path;
            return false;
        }
    }
    return WriteMenuSounds(runFolder, error);
}

}  // namespace content
