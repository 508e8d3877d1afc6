/*
 * Turns a 2D font into a chunk on a stream and back again. The body holds a fixed part with both
 * character tables, then the glyphs, and for a bitmap font the names of its textures. The writer
 * puts the body size in the header before the body, so the size functions must agree byte for byte
 * with what the write functions emit. The reader checks counts and indices before it uses them,
 * fills a font made by Font2DCreate, and destroys that font if a later step fails. Any change of
 * layout has to be made in the size, write and read code together.
 */
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/chunk_body.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/nested_chunks.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// The mark that is written, 16777217, lies just above kOldestFontMark, 16777215, so the reader's
// "greater than" test accepts it.
constexpr std::int32_t kFontBodyMark = 0x01000001;
// Marks up to this value belong to an older form that is not read.
constexpr std::int32_t kOldestFontMark = 0xFFFFFF;
// Nine four-byte values, namely two words, three metrics and four counts, followed by the index
// table of two-byte entries.
constexpr std::uint32_t kFontFixedSize = 9 * 4 + kFont2DIndexCodes * 2;
// Four texture coordinates and the advance as floats, then one byte for the texture number: 21
// bytes with no padding.
constexpr std::uint32_t kBitmapGlyphSize = 5 * 4 + 1;
constexpr std::uint32_t kTextureNameBytes = 32;
// Glyph numbers are stored as signed 16-bit values, so this limit keeps the highest one, 0x7FFE,
// within range.
constexpr std::int32_t kMostGlyphs = 0x7FFF;
constexpr std::int32_t kHighestCode = 0xFFFF;

// The tags of an outline glyph's fields.
enum OutlineTag : std::int32_t {
    kTagAdvance = 2,
    kTagEnd = 3,
    kTagPath = 5,
    kTagPathDone = 6,
};

// Mirrors WriteOutlineGlyph: advance tag and value, the optional path tag with its nested chunk,
// then two closing tags. A glyph without a path takes 16 bytes.
std::uint32_t OutlineGlyphSize(const Font2DGlyph& glyph)
{
    const std::uint32_t path = glyph.path != nullptr ? 4 + Path2DStreamGetSize(glyph.path) : 0;
    return 4 + 4 + path + 4 + 4;
}

// Gives the highest used slot plus one, not the number of textures held. With slots 0 and 2 filled
// the result is 3, so slot 1 keeps its place in the list and the glyphs' texture numbers still
// match after reading.
std::int32_t TextureCount(const Font2D* font)
{
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < kFont2DTextures; ++i) {
        count = font->textures[i] != nullptr ? i + 1 : count;
    }
    return count;
}

bool WriteWord(Stream* stream, std::int32_t value)
{
    return StreamWriteInt32(stream, &value, 4) != nullptr;
}

bool WriteOutlineGlyph(const Font2DGlyph& glyph, Stream* stream)
{
    if (!WriteWord(stream, kTagAdvance) || StreamWriteReal(stream, &glyph.advance, 4) == nullptr) {
        return false;
    }
    if (glyph.path != nullptr && (!WriteWord(stream, kTagPath) || Path2DStreamWrite(glyph.path, stream) == nullptr)) {
        return false;
    }
    return WriteWord(stream, kTagPathDone) && WriteWord(stream, kTagEnd);
}

// Takes tagged fields in whatever order they come until the end tag. A repeated advance overwrites
// the earlier one, while a second path is refused because the glyph already owns one. A path that
// was read stays in the glyph on failure, for Font2DStreamRead to destroy with the font.
bool ReadOutlineGlyph(ChunkBody* body, Font2DGlyph* glyph)
{
    for (;;) {
        std::int32_t tag = 0;
        if (!ChunkBodyReadInt32(body, &tag, 1)) {
            return false;
        }
        if (tag == kTagEnd) {
            return true;
        }
        if (tag == kTagAdvance) {
            if (!ChunkBodyReadReal(body, &glyph->advance, 1)) {
                return false;
            }
        } else if (tag == kTagPath && glyph->path == nullptr) {
            glyph->path = Path2DStreamReadWithin(body);
            if (glyph->path == nullptr) {
                return false;
            }
        } else if (tag != kTagPathDone) {
            return ChunkBodyRefuse(body);
        }
    }
}

}  // namespace

// Counts the chunk header as well as the body, and gives 0 for a null font. A bitmap font with two
// glyphs, one texture and no extended table needs 36 + 42 + 4 + 32 = 114 bytes besides the header
// and the index table.
std::uint32_t Font2DStreamGetSize(const Font2D* font)
{
    if (font == nullptr) {
        return 0;
    }
    std::uint32_t size = kChunkHeaderSize + kFontFixedSize + 2 * static_cast<std::uint32_t>(font->extendedCount);
    for (std::int32_t i = 0; i < font->glyphCount; ++i) {
        size += font->kind == kFont2DOutline ? OutlineGlyphSize(font->glyphs[i]) : kBitmapGlyphSize;
    }
    if (font->kind == kFont2DBitmap) {
        size += 4 + kTextureNameBytes * static_cast<std::uint32_t>(TextureCount(font));
    }
    return size;
}

// Returns the font on success and null at the first failed write, in which case the part of the
// chunk already written stays in the stream.
const Font2D* Font2DStreamWrite(const Font2D* font, Stream* stream)
{
    if (font == nullptr || stream == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    const std::int32_t words[2] = {kFontBodyMark, font->kind};
    const float metrics[3] = {font->height, font->baseline, font->spacing};
    // ReadFixedPart picks these up by position, so their order is part of the format.
    const std::int32_t counts[4] = {static_cast<std::int32_t>(font->flags), font->extendedFirst, font->glyphCount,
                                    font->extendedCount};
    // The header states the size of the body alone, hence the header's own size is taken off
    // again.
    if (StreamWriteChunkHeader(stream, kChunkFont2D, Font2DStreamGetSize(font) - kChunkHeaderSize, kChunkWriteVersion,
                               kChunkWriteBuild) == nullptr ||
        StreamWriteInt32(stream, words, sizeof(words)) == nullptr ||
        StreamWriteReal(stream, metrics, sizeof(metrics)) == nullptr ||
        StreamWriteInt32(stream, counts, sizeof(counts)) == nullptr ||
        (font->extendedCount > 0 &&
         StreamWriteInt16(stream, font->extended, 2 * static_cast<std::uint32_t>(font->extendedCount)) == nullptr) ||
        StreamWriteInt16(stream, font->index, sizeof(font->index)) == nullptr) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < font->glyphCount; ++i) {
        const Font2DGlyph& glyph = font->glyphs[i];
        if (font->kind == kFont2DOutline) {
            if (!WriteOutlineGlyph(glyph, stream)) {
                return nullptr;
            }
            continue;
        }
        const float values[5] = {glyph.uL, glyph.vT, glyph.uR, glyph.vB, glyph.advance};
        if (StreamWriteReal(stream, values, sizeof(values)) == nullptr ||
            StreamWrite(stream, &glyph.textureNumber, 1) == nullptr) {
            return nullptr;
        }
    }
    // An outline font ends after its glyphs; a texture list follows only for bitmap fonts.
    if (font->kind == kFont2DOutline) {
        return font;
    }
    const std::int32_t textures = TextureCount(font);
    if (!WriteWord(stream, textures)) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < textures; ++i) {
        // The buffer starts zeroed and at most 31 characters are copied, so the written name ends
        // in a zero. A name of 40 characters is cut to its first 31; an empty slot is written as
        // 32 zero bytes.
        char name[kTextureNameBytes] = {};
        if (font->textures[i] != nullptr) {
            std::memcpy(name, font->textures[i]->name, strnlen(font->textures[i]->name, kTextureNameBytes - 1));
        }
        if (StreamWrite(stream, name, kTextureNameBytes) == nullptr) {
            return nullptr;
        }
    }
    return font;
}

namespace {

// The fixed part: the mark, the metrics, the counts and both character tables, checked against
// the body and against one another.
bool ReadFixedPart(ChunkBody* body, Font2D* font)
{
    std::int32_t words[2] = {0, 0};
    float metrics[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t counts[4] = {0, 0, 0, 0};
    if (!ChunkBodyReadInt32(body, words, 2) || !ChunkBodyReadReal(body, metrics, 3) ||
        !ChunkBodyReadInt32(body, counts, 4)) {
        return false;
    }
    const std::int32_t first = counts[1];
    const std::int32_t glyphs = counts[2];
    const std::int32_t extended = counts[3];
    // The limits on the count are tested before the subtraction, which therefore cannot overflow.
    // The extended range must start after the index table and end by 0xFFFF: with 0x100 extended
    // codes the first may be at most 0xFF00.
    const bool sane = words[0] > kOldestFontMark && (words[1] == kFont2DBitmap || words[1] == kFont2DOutline) &&
                      glyphs >= 0 && glyphs <= kMostGlyphs && extended >= 0 && extended <= kHighestCode + 1 &&
                      (extended == 0 || (first >= kFont2DIndexCodes && first <= kHighestCode + 1 - extended));
    if (!sane || !ChunkBodyHasRoom(body, static_cast<std::uint32_t>(extended), 2)) {
        return sane ? false : ChunkBodyRefuse(body);
    }
    font->kind = words[1];
    font->height = metrics[0];
    font->baseline = metrics[1];
    font->spacing = metrics[2];
    // Of the stored flags only kFont2DWide is kept. It is set again below when an extended table
    // exists, whatever the file said.
    font->flags = static_cast<std::uint32_t>(counts[0]) & kFont2DWide;
    font->draw = font->kind == kFont2DBitmap ? &Font2DDrawBitmap : &Font2DDrawOutline;
    if (extended > 0) {
        font->extended =
            static_cast<std::int16_t*>(MemoryAlloc(2 * static_cast<std::size_t>(extended), kHintToolkit2DRecord));
        if (font->extended == nullptr) {
            ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
            return false;
        }
        font->extendedFirst = first;
        font->extendedCount = extended;
        font->flags |= kFont2DWide;
        if (!ChunkBodyReadInt16(body, font->extended, static_cast<std::uint32_t>(extended))) {
            return false;
        }
    }
    if (!ChunkBodyReadInt16(body, font->index, kFont2DIndexCodes)) {
        return false;
    }
    // Checks both tables in one pass. An entry may be -1 or the number of a glyph, so with a glyph
    // count of 0 only -1 passes.
    for (std::int32_t i = 0; i < kFont2DIndexCodes + extended; ++i) {
        const std::int16_t glyph = i < kFont2DIndexCodes ? font->index[i] : font->extended[i - kFont2DIndexCodes];
        if (glyph < -1 || glyph >= glyphs) {
            return ChunkBodyRefuse(body);
        }
    }
    // The glyphs must fit what the body has left before their table is made.
    const std::uint32_t least = font->kind == kFont2DBitmap ? kBitmapGlyphSize : 4;
    // The shortest outline glyph that ReadOutlineGlyph accepts is a lone end tag of 4 bytes. A
    // hundred bitmap glyphs need at least 2100 bytes.
    if (!ChunkBodyHasRoom(body, static_cast<std::uint32_t>(glyphs), least)) {
        return false;
    }
    // The glyph readers only fill in existing entries and loop up to font->glyphCount, so the
    // entries are added here first.
    for (std::int32_t i = 0; i < glyphs; ++i) {
        if (Font2DAddGlyph(font) == nullptr) {
            return false;
        }
    }
    return true;
}

// Reads the glyphs before the textures they refer to, because that is their order in the body.
// Texture pointers can therefore be set only in a second pass.
bool ReadBitmapGlyphs(ChunkBody* body, Font2D* font)
{
    for (std::int32_t i = 0; i < font->glyphCount; ++i) {
        Font2DGlyph& glyph = font->glyphs[i];
        float values[5];
        if (!ChunkBodyReadReal(body, values, 5) || !ChunkBodyReadBytes(body, &glyph.textureNumber, 1)) {
            return false;
        }
        // The texture count is not known yet, so the number is first held against the count of
        // slots.
        if (glyph.textureNumber >= kFont2DTextures) {
            return ChunkBodyRefuse(body);
        }
        glyph.uL = values[0];
        glyph.vT = values[1];
        glyph.uR = values[2];
        glyph.vB = values[3];
        glyph.advance = values[4];
    }
    std::int32_t textures = 0;
    if (!ChunkBodyReadInt32(body, &textures, 1)) {
        return false;
    }
    if (textures < 0 || textures > kFont2DTextures) {
        return ChunkBodyRefuse(body);
    }
    for (std::int32_t t = 0; t < textures; ++t) {
        // A name fills its 32 bytes and need not end in a zero.
        char name[kTextureNameBytes + 1] = {};
        if (!ChunkBodyReadBytes(body, name, kTextureNameBytes)) {
            return false;
        }
        font->textures[t] = TextureRead(name, nullptr);
        if (font->textures[t] == nullptr) {
            return false;
        }
    }
    // Now the number is held against the textures actually read. With a texture count of 0, a
    // single glyph is enough to have the font refused.
    for (std::int32_t i = 0; i < font->glyphCount; ++i) {
        Font2DGlyph& glyph = font->glyphs[i];
        if (glyph.textureNumber >= textures) {
            return ChunkBodyRefuse(body);
        }
        glyph.texture = font->textures[glyph.textureNumber];
    }
    return true;
}

}  // namespace

// Returns a new font that the caller owns, or null. The fixed part comes first because it sets the
// kind and the glyph count that steer the rest.
Font2D* Font2DStreamRead(Stream* stream)
{
    ChunkBody body;
    if (!ChunkBodyOpen(&body, stream, kChunkFont2D, nullptr)) {
        return nullptr;
    }
    Font2D* font = Font2DCreate();
    if (font == nullptr) {
        return nullptr;
    }
    bool read = ReadFixedPart(&body, font);
    if (read && font->kind == kFont2DBitmap) {
        // Texture names are read with the fonts' own dictionary as the current one. The caller's
        // dictionary is put back whether or not the read succeeded.
        TextureDictionary* previous = TextureDictionaryGetCurrent();
        TextureDictionarySetCurrent(Font2DGetTextureDictionary());
        read = ReadBitmapGlyphs(&body, font);
        TextureDictionarySetCurrent(previous);
    }
    for (std::int32_t i = 0; read && font->kind == kFont2DOutline && i < font->glyphCount; ++i) {
        read = ReadOutlineGlyph(&body, &font->glyphs[i]);
    }
    // ChunkBodyFinish runs only after a full read and must succeed too. Otherwise the font is
    // destroyed with all it has gathered so far.
    if (!read || !ChunkBodyFinish(&body)) {
        Font2DDestroy(font);
        return nullptr;
    }
    return font;
}

}  // namespace ox
