#pragma once
// The game's five fonts in "data/ui/font/": a metrics file and a white PNG picture with the glyphs in
// its alpha, each named after the font. Text fonts cover the codes 32 to 126, scaled from the raster
// charset's cells; the icon font covers the digits. "METRICS1" fonts list every glyph's rectangle,
// "METRICS2" fonts mark their cells in the picture with separator pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr const char* kFontFolder = "data/ui/font/";

enum class EFontFormat {
    kRectangles,  // "METRICS1"
    kCells        // "METRICS2"
};

struct SFont {
    const char* name;
    std::int32_t pixels;  // glyph height
    EFontFormat format;
    bool bold;
    bool icons;  // the digits' pictograms in place of the text characters
};

const std::vector<SFont>& FontCatalogue();
// The character codes the font covers, ascending.
std::vector<std::int32_t> FontCodes(const SFont& font);
// Every glyph's width in texels: the fonts are monospaced.
std::int32_t FontGlyphWidth(const SFont& font);

// Writes every font's picture and metrics file under the run folder; false with a reason.
bool WriteFonts(const std::string& runFolder, std::string& error);

}  // namespace content
