#include "content/builder/font_catalogue.h"

#include "content/builder/font_glyph_art.h"
#include "content/builder/output_files.h"
#include "content/builder/png_writer.h"

#include <algorithm>
#include <cstdio>

namespace content {

namespace {

constexpr std::int32_t kPictureWidth = 256;
// Samples per texel along each axis when a picture is scaled.
constexpr std::int32_t kSamples = 8;
// The pixels of a cell font's separator colour, and the picture's empty white.
constexpr std::uint8_t kSeparator[4] = {255, 0, 255, 255};
constexpr std::uint8_t kClear[4] = {255, 255, 255, 0};
// A cell of a "METRICS2" picture has a two-texel border on its left and top and one on its right and bottom.
constexpr std::int32_t kCellBorder = 3;

SRgbaImage ClearPicture(std::int32_t height)
{
    SRgbaImage image{kPictureWidth, height, {}};
    image.pixels.resize(static_cast<std::size_t>(kPictureWidth * height) * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = kClear[i % 4];
    }
    return image;
}

std::uint8_t* PixelAt(SRgbaImage& image, std::int32_t x, std::int32_t y)
{
    return &image.pixels[static_cast<std::size_t>(y * image.width + x) * 4];
}

std::int32_t PowerOfTwoAtLeast(std::int32_t value)
{
    std::int32_t power = 1;
    while (power < value) {
        power *= 2;
    }
    return power;
}

SBitmap SourcePicture(const SFont& font, std::int32_t code)
{
    return font.icons ? IconPicture(code - '0') : TextCharacterCell(code);
}

bool IsInked(const SBitmap& source, bool bold, std::int32_t x, std::int32_t y)
{
    // A bold face is the plain one thickened by a pixel to the right, into the cell's clear column.
    return source.IsSet(x, y) || (bold && source.IsSet(x - 1, y));
}

// The source scaled into the width x height texels at (left, top): each texel's alpha is the share of
// its samples that land on ink, raised by half so that strokes thinned by the scaling keep their weight.
void DrawScaled(const SBitmap& source, bool bold, SRgbaImage& image, std::int32_t left, std::int32_t top,
                std::int32_t width, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::int32_t inked = 0;
            for (std::int32_t sy = 0; sy < kSamples; ++sy) {
                const std::int32_t row = ((y * kSamples + sy) * 2 + 1) * source.height / (2 * height * kSamples);
                for (std::int32_t sx = 0; sx < kSamples; ++sx) {
                    const std::int32_t column = ((x * kSamples + sx) * 2 + 1) * source.width / (2 * width * kSamples);
                    inked += IsInked(source, bold, column, row) ? 1 : 0;
                }
            }
            PixelAt(image, left + x, top + y)[3] =
                static_cast<std::uint8_t>(std::min(255, inked * 255 * 3 / (2 * kSamples * kSamples)));
        }
    }
}

// The texels below the line the characters stand on.
std::int32_t BaselineTexels(const SFont& font)
{
    if (font.icons) {
        return 0;
    }
    const std::int32_t cellRows = TextCharacterCell(kFirstTextCode).height;
    const std::int32_t below = cellRows - kTextCellBaselineRow;
    return (below * font.pixels * 2 + cellRows) / (2 * cellRows);
}

struct SFontFiles {
    SRgbaImage picture;
    std::string metrics;
};

// "METRICS1": glyphs in a grid, each after a clear texel column and row and followed by two clear
// columns and a clear row. The reader puts a rectangle's edges on texel centres, so a glyph drawn one
// texel to a pixel samples the texels from its rectangle's first or from its second, as the sub-pixel
// position falls: the rectangle starts on the clear column and row before the glyph and ends on its
// last row, which the charset keeps clear, and on its last column, which only a bold face inks: a bold
// rectangle takes in the clear column after it. Either way every inked texel is drawn.
SFontFiles RectangleFont(const SFont& font)
{
    const std::vector<std::int32_t> codes = FontCodes(font);
    const std::int32_t glyphWidth = FontGlyphWidth(font);
    const std::int32_t slotWidth = glyphWidth + 2;
    const std::int32_t slotHeight = font.pixels + 2;
    const std::int32_t columns = (kPictureWidth - 1) / slotWidth;
    const auto rows = static_cast<std::int32_t>((codes.size() + columns - 1) / columns);
    SFontFiles files{ClearPicture(PowerOfTwoAtLeast(rows * slotHeight + 1)), {}};
    files.metrics = std::string("METRICS1\n") + font.name + "\n" + std::to_string(BaselineTexels(font)) + "\n";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto x0 = static_cast<std::int32_t>(i % columns) * slotWidth;
        const auto y0 = static_cast<std::int32_t>(i / columns) * slotHeight;
        DrawScaled(SourcePicture(font, codes[i]), font.bold, files.picture, x0 + 1, y0 + 1, glyphWidth, font.pixels);
        char line[64];
        std::snprintf(line, sizeof(line), "%d %d %d %d %d\n", codes[i], x0, y0, x0 + glyphWidth + (font.bold ? 1 : 0),
                      y0 + font.pixels);
        files.metrics += line;
    }
    return files;
}

// "METRICS2": bands of cells one pitch high, each cell closed by a separator texel on its band's top
// row; the first column carries a separator on every band's row, which gives the reader the pitch.
// The characters follow the baseline line, in cell order.
SFontFiles CellFont(const SFont& font)
{
    const std::vector<std::int32_t> codes = FontCodes(font);
    const std::int32_t cellWidth = FontGlyphWidth(font) + kCellBorder;
    const std::int32_t pitch = font.pixels + kCellBorder;
    const std::int32_t cellsPerBand = (kPictureWidth - 1) / cellWidth;
    const auto bands = static_cast<std::int32_t>((codes.size() + cellsPerBand - 1) / cellsPerBand);
    SFontFiles files{ClearPicture(PowerOfTwoAtLeast(bands * pitch + 1)), {}};
    files.metrics = std::string("METRICS2\n") + font.name + "\n" + std::to_string(BaselineTexels(font)) + "\n";
    for (std::int32_t band = 0; band <= bands; ++band) {
        std::copy(kSeparator, kSeparator + 4, PixelAt(files.picture, 0, band * pitch));
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto start = static_cast<std::int32_t>(i % cellsPerBand) * cellWidth;
        const auto top = static_cast<std::int32_t>(i / cellsPerBand) * pitch;
        std::copy(kSeparator, kSeparator + 4, PixelAt(files.picture, start + cellWidth, top));
        DrawScaled(SourcePicture(font, codes[i]), font.bold, files.picture, start + 2, top + 2, FontGlyphWidth(font),
                   font.pixels);
        files.metrics += static_cast<char>(codes[i]);
    }
    files.metrics += "\n";
    return files;
}

}  // namespace

const std::vector<SFont>& FontCatalogue()
{
    static const std::vector<SFont> fonts = {
        {"Pakenham16", 16, EFontFormat::kRectangles, false, false},
        {"gunship12", 12, EFontFormat::kRectangles, false, false},
        {"sypher", 14, EFontFormat::kRectangles, true, false},
        {"muffinship", 20, EFontFormat::kCells, true, false},
        {"icons", 24, EFontFormat::kCells, false, true},
    };
    return fonts;
}

std::vector<std::int32_t> FontCodes(const SFont& font)
{
    std::vector<std::int32_t> codes;
    const std::int32_t first = font.icons ? '0' : kFirstTextCode;
    const std::int32_t last = font.icons ? '9' : kLastTextCode;
    for (std::int32_t code = first; code <= last; ++code) {
        codes.push_back(code);
    }
    return codes;
}

std::int32_t FontGlyphWidth(const SFont& font)
{
    // The source cell's proportions kept, rounded to whole texels.
    const SBitmap cell = SourcePicture(font, FontCodes(font).front());
    return (cell.width * font.pixels * 2 + cell.height) / (2 * cell.height);
}

bool WriteFonts(const std::string& runFolder, std::string& error)
{
    for (const SFont& font : FontCatalogue()) {
        const SFontFiles files = font.format == EFontFormat::kRectangles ? RectangleFont(font) : CellFont(font);
        const std::string path = runFolder + "/" + kFontFolder + font.name;
        if (!WritePng(files.picture, path + ".png") || !WriteTextFile(path + ".met", files.metrics)) {
            error = std::string("cannot write the font ") + font.name;
            return false;
        }
    }
    return true;
}

}  // namespace content
