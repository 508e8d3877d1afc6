/*
 * Holds the font module's state and the font record itself: creation, glyph and code tables,
 * lookup, measuring and the hand-over to a drawer. The module must be open before fonts are
 * created, as their records come from its pool. A reader adds glyphs, then maps codes to their
 * indexes; measuring afterwards steps through a text code by code and looks up each glyph. Widths
 * are kept in units of the font height and scaled last.
 */
#include "engine/toolkit2d/font2d.h"

#include <cmath>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/texture.h"
#include "engine/core/vector.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/record_pool.h"
#include "engine/toolkit2d/text_copy.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/toolkit2d/utf8_decode.h"

namespace ox {

namespace {

struct FontModule {
    RecordPool fonts{sizeof(Font2D), 8, 1, nullptr};
    char* path;
    Font2DReadFunction read;
    TextureDictionary* dictionary;
};

// Static storage starts path, read and dictionary at null, which the tests in Font2DModuleClose
// and Font2DRead rely on before the first open.
FontModule module;

// Ends in a separator because a path entry is put directly before the font name.
constexpr char kDefaultPath[] = "fonts\\";
// A UTF-8 character takes at most six bytes.
constexpr std::size_t kLongestCharacter = 6;

}  // namespace

// Opening again closes the module first, so cached fonts are destroyed and the path, reader and
// dictionary return to their defaults. Settings made through the setters have to be made again
// afterwards.
int Font2DModuleOpen()
{
    Font2DModuleClose();
    const bool pooled = RecordPoolOpen(&module.fonts) && Font2DCacheOpen() != 0;
    module.path = Toolkit2DCopyText(kDefaultPath);
    module.dictionary = TextureDictionaryCreate();
    module.read = &Font2DReadMetrics;
    // The results are checked together after all steps, so that a single close undoes whatever
    // part succeeded.
    if (!pooled || module.path == nullptr || module.dictionary == nullptr) {
        Font2DModuleClose();
        return 0;
    }
    return 1;
}

void Font2DModuleClose()
{
    // The cache goes first: destroying its fonts releases their textures and returns their records
    // to the pool, so the dictionary and the pool must still exist.
    Font2DCacheClose();
    if (module.dictionary != nullptr) {
        // Unset before it is destroyed, or the current dictionary would be a dangling pointer.
        if (TextureDictionaryGetCurrent() == module.dictionary) {
            TextureDictionarySetCurrent(nullptr);
        }
        TextureDictionaryDestroy(module.dictionary);
        module.dictionary = nullptr;
    }
    if (module.path != nullptr) {
        MemoryFree(module.path);
        module.path = nullptr;
    }
    RecordPoolClose(&module.fonts);
}

std::int32_t Font2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    return RecordPoolSetParams(&module.fonts, entriesPerBlock, blocksToReserve);
}

int Font2DSetPath(const char* path)
{
    if (path == nullptr || module.fonts.list == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    // Copied before the old path is freed. A failed copy leaves the old path in force, and the
    // argument may even be the pointer from Font2DGetPath.
    char* copy = Toolkit2DCopyText(path);
    if (copy == nullptr) {
        return 0;
    }
    MemoryFree(module.path);
    module.path = copy;
    return 1;
}

// The text belongs to the module; the pointer is dead after the next successful Font2DSetPath or a
// close.
const char* Font2DGetPath()
{
    return module.path;
}

int Font2DSetReadCallback(Font2DReadFunction read)
{
    // Null brings back the metrics reader, so the callback is never empty once it has been set.
    module.read = read != nullptr ? read : &Font2DReadMetrics;
    return 1;
}

Font2DReadFunction Font2DGetReadCallback()
{
    return module.read;
}

// Returns the argument, not the dictionary set before. Font2DModuleClose destroys whichever
// dictionary is set at that time, so one passed here must not be destroyed by its owner while it
// is still set.
TextureDictionary* Font2DSetTextureDictionary(TextureDictionary* dictionary)
{
    module.dictionary = dictionary;
    return dictionary;
}

TextureDictionary* Font2DGetTextureDictionary()
{
    return module.dictionary;
}

Font2D* Font2DCreate()
{
    auto* font = static_cast<Font2D*>(RecordPoolAlloc(&module.fonts));
    if (font == nullptr) {
        return nullptr;
    }
    *font = Font2D{};
    font->kind = kFont2DOutline;
    font->height = 1.0f;
    // Zero is a valid glyph index, so an unmapped code has to be marked with a negative one.
    for (std::int16_t& entry : font->index) {
        entry = -1;
    }
    // A reader that builds a bitmap font has to replace both this drawer and the kind.
    font->draw = &Font2DDrawOutline;
    return font;
}

Font2D* Font2DRead(const char* name)
{
    if (name == nullptr || module.read == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    return module.read(name);
}

// Leaves the cache alone: a cached font destroyed here also needs Font2DCacheRemove, or its entry
// keeps a dead pointer.
int Font2DDestroy(Font2D* font)
{
    if (font == nullptr) {
        return 0;
    }
    // The paths belong to the glyphs and must go before the table that holds the pointers to them.
    for (std::int32_t i = 0; i < font->glyphCount; ++i) {
        if (font->glyphs[i].path != nullptr) {
            Path2DDestroy(font->glyphs[i].path);
        }
    }
    if (font->glyphs != nullptr) {
        MemoryFree(font->glyphs);
    }
    if (font->extended != nullptr) {
        MemoryFree(font->extended);
    }
    // The counted references are those in this array; the texture pointers inside the glyphs are
    // not released separately.
    for (Texture*& texture : font->textures) {
        TextureSlotRelease(&texture);
    }
    RecordPoolFree(&module.fonts, font);
    return 1;
}

// The capacity goes 16, 32, 64 and so on, and growing may move the table. A glyph pointer is
// therefore good only until the next call; keep the index instead.
Font2DGlyph* Font2DAddGlyph(Font2D* font)
{
    // Glyph indexes are 16-bit signed in the tables and the font chunk.
    constexpr std::int32_t kMostGlyphs = 0x7FFF;
    if (font->glyphCount == kMostGlyphs) {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
        return nullptr;
    }
    if (font->glyphCount == font->glyphCapacity) {
        const std::int32_t capacity = font->glyphCapacity < 16 ? 16 : font->glyphCapacity * 2;
        // Kept apart from font->glyphs until it is known to be good, so that running out of memory
        // leaves the existing table intact.
        auto* grown = static_cast<Font2DGlyph*>(
            MemoryRealloc(font->glyphs, sizeof(Font2DGlyph) * static_cast<std::size_t>(capacity), kHintToolkit2DGrow));
        if (grown == nullptr) {
            ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
            return nullptr;
        }
        font->glyphs = grown;
        font->glyphCapacity = capacity;
    }
    Font2DGlyph* glyph = &font->glyphs[font->glyphCount++];
    *glyph = Font2DGlyph{};
    return glyph;
}

// Two passes: the first fills the direct table and finds the range of the higher codes, the second
// fills a table over that range. Codes 65, 300 and 310 set index[65] and give 11 extended entries,
// of which 0 and 10 are mapped and the rest stay -1. When a code is repeated, the last one wins.
int Font2DSetCodes(Font2D* font, const std::uint32_t* codes, const std::int16_t* glyphs, std::int32_t count)
{
    std::uint32_t lowest = 0xFFFFFFFFu;
    std::uint32_t highest = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (codes[i] < kFont2DIndexCodes) {
            font->index[codes[i]] = glyphs[i];
        } else {
            lowest = codes[i] < lowest ? codes[i] : lowest;
            highest = codes[i] > highest ? codes[i] : highest;
        }
    }
    // The starting values are crossed, so they remain so only when no code of 128 or more was
    // seen.
    if (lowest > highest) {
        return 1;
    }
    const std::size_t span = highest - lowest + 1;
    auto* extended = static_cast<std::int16_t*>(MemoryAlloc(sizeof(std::int16_t) * span, kHintToolkit2DRecord));
    if (extended == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return 0;
    }
    for (std::size_t i = 0; i < span; ++i) {
        extended[i] = -1;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (codes[i] >= kFont2DIndexCodes) {
            extended[codes[i] - lowest] = glyphs[i];
        }
    }
    // The new table replaces the old one and is not merged with it, so all extended codes have to
    // be passed in one call.
    if (font->extended != nullptr) {
        MemoryFree(font->extended);
    }
    font->extended = extended;
    font->extendedFirst = static_cast<std::int32_t>(lowest);
    font->extendedCount = static_cast<std::int32_t>(span);
    // From here on Font2DNextCode reads this font's texts as UTF-8.
    font->flags |= kFont2DWide;
    return 1;
}

const Font2DGlyph* Font2DGetGlyph(const Font2D* font, std::uint32_t code)
{
    std::int32_t glyph = -1;
    if (code < kFont2DIndexCodes) {
        // The lower bound is tested first, so the unsigned subtraction cannot wrap. With a first
        // code of 300, code 305 reads entry 5.
        glyph = font->index[code];
    } else if (font->extended != nullptr && code >= static_cast<std::uint32_t>(font->extendedFirst) &&
               code - static_cast<std::uint32_t>(font->extendedFirst) <
                   static_cast<std::uint32_t>(font->extendedCount)) {
        glyph = font->extended[code - static_cast<std::uint32_t>(font->extendedFirst)];
    }
    // Font2DSetCodes stores glyph indexes unchecked, so this test is what keeps an index outside
    // the glyph table from being followed.
    return glyph >= 0 && glyph < font->glyphCount ? &font->glyphs[glyph] : nullptr;
}

bool Font2DNextCode(const Font2D* font, const char** at, std::uint32_t* code)
{
    const char* from = *at;
    if (*from == '\0') {
        return false;
    }
    // The cast to an unsigned byte keeps bytes from 0x80 up at 128 to 255; a signed char would
    // turn into a huge code.
    if ((font->flags & kFont2DWide) == 0) {
        *code = static_cast<std::uint8_t>(*from);
        *at = from + 1;
        return true;
    }
    // Counts only bytes before the terminating zero, so a character cut off at the end of the text
    // cannot lead the decoder past it.
    std::size_t available = 0;
    while (available < kLongestCharacter && from[available] != '\0') {
        ++available;
    }
    const std::size_t length = Utf8Decode(from, available, code);
    // A byte that starts no UTF-8 character stands for itself, as in a one-byte text.
    if (length == 0) {
        *code = static_cast<std::uint8_t>(*from);
        *at = from + 1;
        return true;
    }
    *at = from + length;
    return true;
}

float Font2DGetHeight(const Font2D* font)
{
    Vector2 py{0.0f, 0.0f};
    if (font == nullptr || Toolkit2DGetPixelStep(nullptr, &py, nullptr) == 0) {
        return 0.0f;
    }
    return font->height * Vector2Length(&py);
}

// Spacing is added after each drawn glyph, the last one included. Advances of 0.5 and 0.6 with a
// spacing of 0.1 give a width of 1.3 and a count of 2. On a refused call the outputs are not
// written.
int Font2DMeasureString(const Font2D* font, const char* text, float* width, std::int32_t* count)
{
    if (font == nullptr || text == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    float sum = 0.0f;
    std::int32_t drawn = 0;
    std::uint32_t code = 0;
    for (const char* at = text; Font2DNextCode(font, &at, &code);) {
        if (const Font2DGlyph* glyph = Font2DGetGlyph(font, code)) {
            sum += glyph->advance + font->spacing;
            ++drawn;
        }
    }
    if (width != nullptr) {
        *width = sum;
    }
    if (count != nullptr) {
        *count = drawn;
    }
    return 1;
}

float Font2DGetStringWidth(const Font2D* font, const char* text, float height)
{
    // Starts at zero because a refused measurement leaves it untouched, so the result is then
    // zero.
    float width = 0.0f;
    Font2DMeasureString(font, text, &width, nullptr);
    return height * width;
}

Font2D* Font2DShow(Font2D* font, const char* text, float height, float* position, const Brush2D* brush)
{
    if (font == nullptr || text == nullptr || position == nullptr || brush == nullptr || font->draw == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    return font->draw(font, text, height, position, brush);
}

Font2D* Font2DSetSpacing(Font2D* font, float spacing)
{
    if (font != nullptr) {
        font->spacing = spacing;
    }
    return font;
}

std::int32_t Font2DGetGlyphCount(const Font2D* font)
{
    return font != nullptr ? font->glyphCount : 0;
}

int Font2DIsWide(const Font2D* font)
{
    return font != nullptr && (font->flags & kFont2DWide) != 0 ? 1 : 0;
}

// There is no capacity argument: the array needs room for each mapped code, at most 128 plus
// extendedCount. A null array answers 0, not the size needed.
std::int32_t Font2DGetCharacters(const Font2D* font, std::uint32_t* codes)
{
    if (font == nullptr || codes == nullptr) {
        return 0;
    }
    std::int32_t written = 0;
    for (std::uint32_t code = 0; code < kFont2DIndexCodes; ++code) {
        if (font->index[code] >= 0) {
            codes[written++] = code;
        }
    }
    // Without an extended table the count is zero, so the null pointer is not followed.
    for (std::int32_t i = 0; i < font->extendedCount; ++i) {
        if (font->extended[i] >= 0) {
            codes[written++] = static_cast<std::uint32_t>(font->extendedFirst + i);
        }
    }
    return written;
}

}  // namespace ox
