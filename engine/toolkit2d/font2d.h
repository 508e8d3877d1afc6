#pragma once
// Fonts of the 2D toolkit: read by name from metrics files (".met") along the font search path,
// measured and drawn with a brush at a given height through the 2D transform stack. Bitmap fonts map
// characters to rectangles of one to four textures; outline fonts map them to paths. Character
// code c selects glyph index[c] below 128, else extended[c - first] inside the extended range,
// else none; characters without a glyph are skipped and take no room.
//
// Texts are zero-terminated byte strings. A font with codes of 128 or more (flag 0x2, "wide")
// reads its texts as UTF-8, the form in which the metrics files spell their characters: a text is
// then never read past its terminating zero, whatever the caller's strings hold.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

struct Brush2D;
struct Path2D;
struct Texture;
struct TextureDictionary;

constexpr std::int32_t kFont2DTextures = 4;
constexpr std::int32_t kFont2DIndexCodes = 128;

enum Font2DKind : std::int32_t {
    kFont2DBitmap = 0,
    kFont2DOutline = 1,
};

constexpr std::uint32_t kFont2DWide = 0x2;

struct Font2DGlyph {
    float advance;     // glyph width divided by glyph height
    Texture* texture;  // the texture holding the glyph; null in outline fonts
    float uL;          // texture coordinates of the rectangle's left, top, right and bottom texel centres
    float vT;
    float uR;
    float vB;
    Path2D* path;  // outline fonts
    std::uint8_t textureNumber;
};

struct Font2D;
using Font2DDrawFunction = Font2D* (*)(Font2D* font, const char* text, float height, float* position,
                                       const Brush2D* brush);

struct Font2D {
    std::int32_t kind;
    float height;    // of a glyph in texels (1 for outline fonts)
    float baseline;  // the part of the height below the baseline, as a fraction of it
    float spacing;   // extra advance after every glyph, in units of the height
    std::uint32_t flags;
    Texture* textures[kFont2DTextures];  // counted references
    std::int16_t index[kFont2DIndexCodes];
    std::int32_t extendedFirst;
    std::int32_t extendedCount;
    std::int16_t* extended;
    std::int32_t glyphCount;
    std::int32_t glyphCapacity;
    Font2DGlyph* glyphs;
    Font2DDrawFunction draw;
};

using Font2DReadFunction = Font2D* (*)(const char* name);

// The module: the font free list, the search path ("fonts\" at first), the font texture dictionary
// and the cache with its own free list; closing destroys every cached font. The free-list sizes take
// effect at the next open: fonts 8 entries a block with 1 block reserved, cache entries 16 and 1.
int Font2DModuleOpen();
void Font2DModuleClose();
std::int32_t Font2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
std::int32_t Font2DSetCacheFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// A ';'-separated list of folder prefixes; null is refused.
int Font2DSetPath(const char* path);
const char* Font2DGetPath();
int Font2DSetReadCallback(Font2DReadFunction read);
Font2DReadFunction Font2DGetReadCallback();
TextureDictionary* Font2DSetTextureDictionary(TextureDictionary* dictionary);
TextureDictionary* Font2DGetTextureDictionary();

// An empty outline font.
Font2D* Font2DCreate();
Font2D* Font2DRead(const char* name);
int Font2DDestroy(Font2D* font);
// A new glyph at the end of the table, or null when memory ran out.
Font2DGlyph* Font2DAddGlyph(Font2D* font);
// Builds the extended table over the collected codes of 128 or more.
int Font2DSetCodes(Font2D* font, const std::uint32_t* codes, const std::int16_t* glyphs, std::int32_t count);

const Font2DGlyph* Font2DGetGlyph(const Font2D* font, std::uint32_t code);
// The next character of the text from *at, moving *at past it; false at the end of the text.
bool Font2DNextCode(const Font2D* font, const char** at, std::uint32_t* code);

float Font2DGetHeight(const Font2D* font);
float Font2DGetStringWidth(const Font2D* font, const char* text, float height);
// The unscaled width and the number of drawn characters.
int Font2DMeasureString(const Font2D* font, const char* text, float* width, std::int32_t* count);
// position: two floats, the left end of the baseline; a bitmap font moves its x past the text.
Font2D* Font2DShow(Font2D* font, const char* text, float height, float* position, const Brush2D* brush);
// box: x, y, width, height; alignment 0 left, 1 centre, 2 right.
Font2D* Font2DShowParagraph(Font2D* font, const char* text, float height, const float* box, std::int32_t alignment,
                            const Brush2D* brush);
Font2D* Font2DSetSpacing(Font2D* font, float spacing);
std::int32_t Font2DGetGlyphCount(const Font2D* font);
int Font2DIsWide(const Font2D* font);
// The mapped codes below 128 in order, then the extended ones; the number written.
std::int32_t Font2DGetCharacters(const Font2D* font, std::uint32_t* codes);

// The two drawers the readers install.
Font2D* Font2DDrawBitmap(Font2D* font, const char* text, float height, float* position, const Brush2D* brush);
Font2D* Font2DDrawOutline(Font2D* font, const char* text, float height, float* position, const Brush2D* brush);

// The default reader: the first "<entry><name>.met" of the search path that opens.
Font2D* Font2DReadMetrics(const char* name);

// The cache: names compare exactly.
struct Font2DCacheEntry {
    char* name;
    Font2D* font;
    Font2DCacheEntry* next;
};

Font2DCacheEntry* Font2DFindOrRead(const char* name);
Font2D* Font2DCacheFind(const char* name);
Font2DCacheEntry* Font2DCacheAdd(Font2D* font, const char* name);
// The font itself stays.
int Font2DCacheRemove(Font2D* font);
// Destroys every cached font with its entry.
void Font2DCacheEmpty();
// The cache's free list, made and emptied with the module.
int Font2DCacheOpen();
void Font2DCacheClose();

// Chunk 0x199; the reader finds its chunk itself.
std::uint32_t Font2DStreamGetSize(const Font2D* font);
const Font2D* Font2DStreamWrite(const Font2D* font, Stream* stream);
Font2D* Font2DStreamRead(Stream* stream);

}  // namespace ox
