/*
 * Builds a font from a ".met" text file found along the font search path. The first line names one
 * of three formats: glyph rectangles in one texture, pictures whose cells are marked by separator
 * pixels, or outlines given as path commands. Each reader adds glyphs to the font and notes their
 * codes in a CodeList, which ReadFormat turns into the character tables once the whole file is
 * read. The readers share one line buffer, so a line must be used before the next is fetched. A
 * failure at any stage leads Font2DReadMetrics to destroy the half-built font.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/image.h"
#include "engine/core/image_formats.h"
#include "engine/core/image_raster.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/toolkit2d/utf8_decode.h"
#include "engine/toolkits/file_functions.h"

namespace ox {

namespace {

// Includes the terminator, so the scans below stop at 255 characters. Change them together.
constexpr int kLineSize = 256;
// All three readers refuse a higher code.
constexpr std::uint32_t kHighestCode = 0xFFFF;
// Cells of a picture font have a two-pixel border on their left and top and one on the right and bottom.
constexpr std::int32_t kCellBorder = 3;
constexpr const char* kImageExtensions[] = {"", ".png", ".bmp"};

// An open file and its current line. Each NextLine overwrites the line, so pointers into it then
// see new text. The newline is kept, which is why whole-line comparisons include it.
struct MetricsFile {
    FileSystemFile* file;
    char line[kLineSize];
};

bool NextLine(MetricsFile* metrics)
{
    return FileSystemFGets(metrics->line, kLineSize, metrics->file) != nullptr;
}

// The codes and glyphs collected while reading, for the character tables.
struct CodeList {
    std::vector<std::uint32_t> codes;
    std::vector<std::int16_t> glyphs;

    // Pairs the code with the font's newest glyph, so call it after Font2DAddGlyph and before
    // another glyph is added.
    void Add(std::uint32_t code, const Font2D* font)
    {
        codes.push_back(code);
        glyphs.push_back(static_cast<std::int16_t>(font->glyphCount - 1));
    }
};

// Names are joined onto the search-path prefixes: one that could leave the font folders finds nothing.
bool IsPlainName(const char* name)
{
    return name[0] != '\0' && std::strpbrk(name, "/\\:") == nullptr && std::strstr(name, "..") == nullptr;
}

// Visits the entries between semicolons in order and stops at the first visit that answers true.
// "a/;b/" gives "a/" and "b/". Names are joined straight onto an entry, so it must carry its own
// trailing slash.
template <typename Visit> bool ForEachEntry(const char* path, Visit visit)
{
    const char* start = path;
    for (;;) {
        const char* end = std::strchr(start, ';');
        const std::string entry = end != nullptr ? std::string(start, end) : std::string(start);
        if (visit(entry)) {
            return true;
        }
        if (end == nullptr) {
            return false;
        }
        start = end + 1;
    }
}

// The first folder that has the file wins. Null when none has it; otherwise the caller closes the
// file.
FileSystemFile* OpenAlongPath(const char* name)
{
    FileSystemFile* opened = nullptr;
    ForEachEntry(Font2DGetPath(), [&](const std::string& entry) {
        opened = FileSystemFOpen((entry + name + ".met").c_str(), "r");
        return opened != nullptr;
    });
    return opened;
}

bool MaskExists(const std::string& mask)
{
    return ForEachEntry(Font2DGetPath(), [&](const std::string& entry) {
        for (const char* extension : kImageExtensions) {
            if (FileSystemFExists((entry + mask + extension).c_str()) != 0) {
                return true;
            }
        }
        return false;
    });
}

// Line: a texture name and an optional mask name; the texture read into the slot. 0 when the line
// names no texture, -1 when the texture cannot be read.
int ReadTextureLine(const char* line, bool guessMask, Texture** slot)
{
    char name[kLineSize];
    char mask[kLineSize];
    // A blank line makes the scan answer a negative number, so the test below is for less than
    // one.
    const int names = std::sscanf(line, "%255s %255s", name, mask);
    if (names < 1) {
        return 0;
    }
    const char* maskName = nullptr;
    // Declared outside the branch because maskName may point into it until TextureRead returns.
    std::string guessed;
    if (names == 2) {
        maskName = mask;
    } else if (guessMask) {
        // For a texture "font1" the mask tried is "mfont1", used only if such a file exists.
        guessed = std::string("m") + name;
        maskName = MaskExists(guessed) ? guessed.c_str() : nullptr;
    }
    Texture* texture = TextureRead(name, maskName);
    // A texture without a raster or with an empty one is refused, as the readers divide by its
    // width and height. The slot is filled only on success.
    if (texture == nullptr || texture->raster == nullptr || texture->raster->width <= 0 ||
        texture->raster->height <= 0) {
        if (texture != nullptr) {
            TextureDestroy(texture);
        }
        return -1;
    }
    *slot = texture;
    return 1;
}

// The format accepts decimal, hexadecimal with 0x and octal with a leading zero, so "010" reads as
// 8.
bool ReadInteger(MetricsFile* metrics, std::int32_t* value)
{
    return NextLine(metrics) && std::sscanf(metrics->line, "%i", value) == 1;
}

// After the texture and baseline lines, each row is a code and a rectangle: left, top, right,
// bottom in pixels.
bool ReadMetrics1(MetricsFile* metrics, Font2D* font, CodeList* codes)
{
    std::int32_t baseline = 0;
    if (!NextLine(metrics) || ReadTextureLine(metrics->line, true, &font->textures[0]) != 1 ||
        !ReadInteger(metrics, &baseline)) {
        return false;
    }
    Texture* texture = font->textures[0];
    const auto width = static_cast<float>(texture->raster->width);
    const auto height = static_cast<float>(texture->raster->height);
    while (NextLine(metrics)) {
        std::int32_t code = 0;
        std::int32_t x0 = 0;
        std::int32_t y0 = 0;
        std::int32_t x1 = 0;
        std::int32_t y1 = 0;
        // Rows without five numbers, such as blank lines, are skipped rather than refused.
        if (std::sscanf(metrics->line, "%i %i %i %i %i", &code, &x0, &y0, &x1, &y1) != 5) {
            continue;
        }
        // A negative code would index below the table; an empty row would divide by zero.
        if (code < 0 || static_cast<std::uint32_t>(code) > kHighestCode || y1 == y0) {
            return false;
        }
        Font2DGlyph* glyph = Font2DAddGlyph(font);
        if (glyph == nullptr) {
            return false;
        }
        glyph->texture = texture;
        // Half a pixel is added to aim at pixel centres: a left edge of 10 in a texture 256 wide
        // gives 10.5 / 256.
        glyph->uL = (static_cast<float>(x0) + 0.5f) / width;
        glyph->vT = (static_cast<float>(y0) + 0.5f) / height;
        glyph->uR = (static_cast<float>(x1) + 0.5f) / width;
        glyph->vB = (static_cast<float>(y1) + 0.5f) / height;
        // The width in units of the height: a glyph 12 wide and 24 high advances by 0.5.
        glyph->advance = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
        codes->Add(static_cast<std::uint32_t>(code), font);
        font->height = static_cast<float>(y1 - y0);
    }
    // Done after the loop because the height comes from the last glyph row. A baseline of 6 with
    // height 24 becomes 0.25.
    font->baseline = static_cast<float>(baseline) / font->height;
    return true;
}

// The characters of a picture font, read in order across lines after the baseline line.
class CharacterText {
public:
    explicit CharacterText(MetricsFile* metrics) : m_metrics(metrics) {}

    // 1 with the next code, 0 at the end of the file, -1 for a byte that starts no character or a
    // code beyond 16 bits.
    int Next(std::uint32_t* code)
    {
        // Fetches lines until one has characters left, so newlines and blank lines are never taken
        // as characters.
        while (m_at == nullptr || *m_at == '\0' || *m_at == '\n') {
            if (!NextLine(m_metrics)) {
                return 0;
            }
            m_at = m_metrics->line;
        }
        std::size_t available = 0;
        // The decoder gets at most six bytes and never goes past the end of the line.
        while (available < 6 && m_at[available] != '\0' && m_at[available] != '\n') {
            ++available;
        }
        const std::size_t length = Utf8Decode(m_at, available, code);
        if (length == 0 || *code > kHighestCode) {
            return -1;
        }
        m_at += length;
        return 1;
    }

private:
    MetricsFile* m_metrics;
    const char* m_at = nullptr;
};

// Takes four-byte pixels and a stride in bytes. Nothing is checked, so x and y must lie inside the
// image. The copy avoids a misaligned read.
std::uint32_t PixelAt(const Image* image, std::int32_t x, std::int32_t y)
{
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, image->pixels + y * image->stride + 4 * x, 4);
    return pixel;
}

// Gives a 32-bit copy of the texture's raster, whose separators PixelAt can compare as whole
// pixels. The caller destroys the image.
Image* PictureOf(Texture* texture)
{
    Image* image = ImageCreate(texture->raster->width, texture->raster->height, 32);
    if (image == nullptr) {
        return nullptr;
    }
    if (ImageAllocatePixels(image) == nullptr || ImageSetFromRaster(image, texture->raster) == nullptr) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

// The end of the text is kept apart from failure because ReadMetrics2 accepts it and keeps the
// font.
enum class CellsRead {
    kAll,
    kTextEnded,
    kFailed
};

// Walks the picture's bands and cells, giving each cell the next character of the text.
CellsRead ReadCells(const Image* image, std::int32_t pitch, std::uint8_t number, CharacterText* text, Font2D* font,
                    CodeList* codes)
{
    // The top-left pixel sets the separator colour for the whole picture. Along the top row of
    // each band, separators mark where cells begin and end.
    const std::uint32_t separator = PixelAt(image, 0, 0);
    const auto width = static_cast<float>(image->width);
    const auto height = static_cast<float>(image->height);
    for (std::int32_t y = 0; y < image->height; y += pitch) {
        std::int32_t start = 0;
        for (std::int32_t k = 1; k < image->width; ++k) {
            if (PixelAt(image, k, y) != separator) {
                continue;
            }
            // Two separators side by side end the band early, so the rest of the row needs no
            // cells.
            if (k - start == 1) {
                break;
            }
            std::uint32_t code = 0;
            const int next = text->Next(&code);
            if (next <= 0) {
                return next == 0 ? CellsRead::kTextEnded : CellsRead::kFailed;
            }
            Font2DGlyph* glyph = Font2DAddGlyph(font);
            if (glyph == nullptr) {
                return CellsRead::kFailed;
            }
            glyph->texture = font->textures[number];
            glyph->textureNumber = number;
            // With pitch 23 and separators at 0 and 13, the first cell's edges fall at 2.5 and
            // 12.5 across and at 2.5 and 22.5 down, each divided by the picture's size.
            glyph->uL = (static_cast<float>(start) + 2.5f) / width;
            glyph->vT = (static_cast<float>(y) + 2.5f) / height;
            glyph->uR = (static_cast<float>(k) - 0.5f) / width;
            glyph->vB = (static_cast<float>(y + pitch) - 0.5f) / height;
            // The border is taken off both sizes: the same cell gives (13 - 0 - 3) / (23 - 3) =
            // 0.5.
            glyph->advance = static_cast<float>(k - start - kCellBorder) / static_cast<float>(pitch - kCellBorder);
            codes->Add(code, font);
            // The closing separator of one cell also opens the next.
            start = k;
        }
    }
    return CellsRead::kAll;
}

// Each texture has a name line, a baseline line and then the lines of its characters. A blank line
// or the end of the file in place of a name ends the list without an error.
bool ReadMetrics2(MetricsFile* metrics, Font2D* font, CodeList* codes)
{
    for (std::uint8_t number = 0; number < kFont2DTextures; ++number) {
        if (!NextLine(metrics)) {
            break;
        }
        const int named = ReadTextureLine(metrics->line, false, &font->textures[number]);
        if (named == 0) {
            break;
        }
        std::int32_t baseline = 0;
        if (named < 0 || !ReadInteger(metrics, &baseline)) {
            return false;
        }
        Image* image = PictureOf(font->textures[number]);
        if (image == nullptr) {
            return false;
        }
        // The row pitch: the first row below the top whose first pixel is a separator. Cells need
        // room for their border: a pitch of three or less holds none.
        std::int32_t pitch = 0;
        // Stops at the first match. If no row matches, the pitch stays 0 and is refused below.
        for (std::int32_t y = 1; y < image->height && pitch == 0; ++y) {
            pitch = PixelAt(image, 0, y) == PixelAt(image, 0, 0) ? y : 0;
        }
        // A new reader for each texture drops what is left of the current line, so the next
        // texture's name is read from a fresh line.
        CharacterText text(metrics);
        const CellsRead cells =
            pitch > kCellBorder ? ReadCells(image, pitch, number, &text, font, codes) : CellsRead::kFailed;
        ImageDestroy(image);
        if (cells == CellsRead::kFailed) {
            ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
            return false;
        }
        // Each texture overwrites these, so the last one read decides the font's height and
        // baseline. A pitch of 23 and a baseline of 5 give 20 and 0.25.
        font->height = static_cast<float>(pitch - kCellBorder);
        font->baseline = static_cast<float>(baseline) / font->height;
        // A text that ends before the cells do keeps the glyphs read so far and ends the file.
        if (cells == CellsRead::kTextEnded) {
            break;
        }
    }
    return true;
}

// The scan for floats also accepts "inf" and "nan", which must not get into a path or an advance.
bool Finite(const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

// The glyph lines up to "end": its path, and its advance from the last drawing line.
bool ReadOutlineGlyph(MetricsFile* metrics, Font2DGlyph* glyph)
{
    while (NextLine(metrics)) {
        const char* line = metrics->line;
        float v[6];
        int numbers = 0;
        if (std::strcmp(line, "end\n") == 0) {
            break;
        }
        if (std::strcmp(line, "begin\n") != 0 && std::strcmp(line, "closepath\n") != 0) {
            // The result tells the commands apart and is not always a count: 1 is a move, 2 a
            // line, 6 a curve and 0 something else. Other lines are skipped.
            numbers = std::sscanf(line, "moveto %f %f", &v[0], &v[1]) == 2   ? 1
                      : std::sscanf(line, "lineto %f %f", &v[0], &v[1]) == 2 ? 2
                      : std::sscanf(line, "curveto %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6
                          ? 6
                          : 0;
            if (numbers == 0) {
                continue;
            }
            if (!Finite(v, numbers == 6 ? 6 : 2)) {
                return false;
            }
            // The first number of each drawing line overwrites the last, so a final "moveto 0.6 0"
            // sets the advance to 0.6.
            glyph->advance = v[0];
        }
        // Created at the first command, so a glyph with none keeps a null path, which
        // Font2DDrawOutline steps over.
        if (glyph->path == nullptr && (glyph->path = Path2DCreate()) == nullptr) {
            return false;
        }
        Path2D* built = glyph->path;
        if (numbers == 1) {
            built = Path2DMoveTo(glyph->path, v[0], v[1]);
        } else if (numbers == 2) {
            built = Path2DLineTo(glyph->path, v[0], v[1]);
        } else if (numbers == 6) {
            built = Path2DCurveTo(glyph->path, v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (std::strcmp(line, "closepath\n") == 0) {
            built = Path2DClose(glyph->path);
        }
        if (built == nullptr) {
            return false;
        }
    }
    if (glyph->path != nullptr) {
        Path2DRemoveSinglePoints(glyph->path);
        Path2DCompact(glyph->path);
    }
    return true;
}

bool ReadMetrics3(MetricsFile* metrics, Font2D* font, CodeList* codes)
{
    char name[kLineSize];
    // A missing or blank line here ends the reading without glyphs, but not as a failure.
    if (!NextLine(metrics) || std::sscanf(metrics->line, "%255[^\n]", name) != 1) {
        return true;
    }
    while (NextLine(metrics)) {
        // The character starts at the line's second byte.
        const char* at = metrics->line;
        std::size_t available = 0;
        // Testing the first byte keeps the scan from stepping over the terminator of an empty
        // line.
        while (at[0] != '\0' && available < 6 && at[1 + available] != '\0' && at[1 + available] != '\n') {
            ++available;
        }
        std::uint32_t code = 0;
        if (available == 0) {
            continue;
        }
        // Decoded before the outline is read, because ReadOutlineGlyph overwrites the line.
        if (Utf8Decode(at + 1, available, &code) == 0 || code > kHighestCode) {
            ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
            return false;
        }
        if (code == 0) {
            continue;
        }
        Font2DGlyph* glyph = Font2DAddGlyph(font);
        if (glyph == nullptr || !ReadOutlineGlyph(metrics, glyph)) {
            return false;
        }
        // ReadOutlineGlyph adds no glyph of its own, so the newest glyph is still this one.
        codes->Add(code, font);
    }
    return true;
}

// Expects the first line already in the buffer. On null the font is left for the caller to
// destroy.
Font2D* ReadFormat(MetricsFile* metrics, Font2D* font)
{
    CodeList codes;
    bool read = false;
    if (std::strcmp(metrics->line, "METRICS1\n") == 0) {
        font->kind = kFont2DBitmap;
        font->draw = &Font2DDrawBitmap;
        read = ReadMetrics1(metrics, font, &codes);
    } else if (std::strcmp(metrics->line, "METRICS2\n") == 0) {
        font->kind = kFont2DBitmap;
        font->draw = &Font2DDrawBitmap;
        read = ReadMetrics2(metrics, font, &codes);
    } else if (std::strcmp(metrics->line, "METRICS3\n") == 0) {
        // The kind and draw function stay as Font2DCreate set them; only the bitmap formats change
        // them.
        read = ReadMetrics3(metrics, font, &codes);
    } else {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
    }
    // The tables are built once, after the last glyph, from the two parallel lists.
    if (!read || Font2DSetCodes(font, codes.codes.data(), codes.glyphs.data(),
                                static_cast<std::int32_t>(codes.codes.size())) == 0) {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
        return nullptr;
    }
    return font;
}

}  // namespace

Font2D* Font2DReadMetrics(const char* name)
{
    if (name == nullptr || !IsPlainName(name) || Font2DGetPath() == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    MetricsFile metrics{OpenAlongPath(name), {}};
    if (metrics.file == nullptr) {
        ErrorReport(kPluginIdCore, kErrorFileNotOpened);
        return nullptr;
    }
    // The format line is read first, so an empty file creates no font.
    Font2D* font = NextLine(&metrics) ? Font2DCreate() : nullptr;
    if (font != nullptr) {
        // Textures are found in the font folders and kept in the font dictionary.
        ImageSetPath(Font2DGetPath());
        TextureDictionary* previous = TextureDictionaryGetCurrent();
        TextureDictionarySetCurrent(Font2DGetTextureDictionary());
        if (ReadFormat(&metrics, font) == nullptr) {
            Font2DDestroy(font);
            font = nullptr;
        }
        // Put back on success and on failure alike. The image path is not restored here;
        // Font2DFindOrRead does that around its read.
        TextureDictionarySetCurrent(previous);
    }
    FileSystemFClose(metrics.file);
    return font;
}

}  // namespace ox
