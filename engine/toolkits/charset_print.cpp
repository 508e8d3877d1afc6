/*
 * Draws text in two ways, both through CharsetEmitQuads and CharsetDrawQuads. CharsetPrint builds
 * its quads in temporary memory and draws them before it returns. CharsetPrintBuffered gathers
 * quads in one shared batch, which is drawn when it fills, when another charset prints or when
 * CharsetBufferFlush is called; it needs CharsetBufferOpen first. Quads are clipped as they are
 * emitted, so a batch fits the frame buffer that was current while it was filled.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/memory.h"
#include "engine/toolkits/charset.h"
#include "engine/toolkits/charset_font.h"
#include "engine/toolkits/charset_quads.h"

namespace ox {

namespace {

constexpr std::int32_t kBatchCharacters = 1024;
// The 16-bit indices of one draw reach 65,536 vertices: four for each of this many characters.
constexpr std::int32_t kLongestRun = 16384;
constexpr MemoryHint kBatchHint = kMemoryHintEngine | kPluginIdCharset;
constexpr MemoryHint kPrintHint = kMemoryHintTemporary | kPluginIdCharset;

// The one batch of the process: the quads of the characters held, all of one charset.
struct CharsetBatch {
    Immediate2DVertex* vertices;
    std::uint16_t* indices;
    // Counts quads, and stays below kBatchCharacters between calls, so the next print has room for
    // at least one character.
    std::int32_t held;
    // Borrowed, and null between calls while nothing is held.
    Charset* charset;
    bool open;
};

CharsetBatch batch{};

// The engine's free function need not take null.
void FreeBlock(void* block)
{
    if (block != nullptr) {
        MemoryFree(block);
    }
}

// Emits the characters into the batch behind those it holds.
void AddToBatch(const char* text, std::int32_t count, std::int32_t x, std::int32_t y, std::int32_t skipBlanks)
{
    // With 10 quads held, the next one goes to vertex 40 and index 60, and its indices count from
    // vertex 40.
    batch.held += CharsetEmitQuads(text, count, batch.charset, x, y, batch.vertices + kCharsetQuadVertices * batch.held,
                                   batch.indices + kCharsetQuadIndices * batch.held, kCharsetQuadVertices * batch.held,
                                   skipBlanks);
}

}  // namespace

Charset* CharsetPrint(Charset* charset, const char* text, std::int32_t x, std::int32_t y)
{
    if (charset == nullptr || text == nullptr) {
        ErrorReport(kPluginIdCharset, kErrorInvalidArgument);
        return nullptr;
    }
    const auto length = static_cast<std::int32_t>(std::strlen(text));
    if (length == 0) {
        return charset;
    }
    const auto runLength = static_cast<std::size_t>(std::min(length, kLongestRun));
    auto* vertices = static_cast<Immediate2DVertex*>(
        MemoryAlloc(sizeof(Immediate2DVertex) * kCharsetQuadVertices * runLength, kPrintHint));
    auto* indices =
        static_cast<std::uint16_t*>(MemoryAlloc(sizeof(std::uint16_t) * kCharsetQuadIndices * runLength, kPrintHint));
    if (vertices == nullptr || indices == nullptr) {
        FreeBlock(vertices);
        FreeBlock(indices);
        ErrorReport(kPluginIdCharset, kErrorOutOfMemory);
        return nullptr;
    }
    std::int32_t drawn = 0;
    for (std::int32_t start = 0; start < length; start += kLongestRun) {
        const std::int32_t count = std::min(kLongestRun, length - start);
        const std::int32_t quads = CharsetEmitQuads(text + start, count, charset, x, y, vertices, indices, 0, 0);
        if (quads > 0) {
            CharsetDrawQuads(charset, vertices, indices, quads);
        }
        drawn += quads;
        // The pen passes the whole run, undrawn characters included: 20,000 characters make runs
        // of 16,384 and 3,616, the second 131,072 pixels further right.
        x += kCharsetGlyphWidth * count;
    }
    MemoryFree(vertices);
    MemoryFree(indices);
    // Null also when no character was visible, whereas an empty text answers the charset.
    return drawn > 0 ? charset : nullptr;
}

Charset* CharsetPrintBuffered(Charset* charset, const char* text, std::int32_t x, std::int32_t y,
                              std::int32_t skipBlanks)
{
    if (charset == nullptr || text == nullptr || text[0] == '\0' || !batch.open) {
        return nullptr;
    }
    // A batch is drawn with a single raster, so another charset's quads must go out first.
    if (batch.held > 0 && batch.charset != charset) {
        CharsetBufferFlush();
    }
    auto remaining = static_cast<std::int32_t>(std::strlen(text));
    for (;;) {
        // Set on each round, because the flush below clears it and AddToBatch reads it.
        batch.charset = charset;
        // Room is counted in characters, the fill in quads: skipped and invisible characters leave
        // their room to the next string.
        const std::int32_t room = kBatchCharacters - batch.held;
        // With 1,000 quads held and 30 characters to print, 24 go in, the batch is drawn, x moves
        // 192 pixels and the last 6 start the next batch. A text that exactly fills the room is
        // flushed too and comes round once more with nothing remaining.
        if (remaining < room) {
            AddToBatch(text, remaining, x, y, skipBlanks);
            break;
        }
        AddToBatch(text, room, x, y, skipBlanks);
        CharsetBufferFlush();
        x += kCharsetGlyphWidth * room;
        text += room;
        remaining -= room;
    }
    if (batch.held == 0) {
        batch.charset = nullptr;
    }
    return charset;
}

// Drops the held quads undrawn, so that a later flush cannot use this charset.
void CharsetBufferDiscard(const Charset* charset)
{
    if (batch.charset == charset) {
        batch.held = 0;
        batch.charset = nullptr;
    }
}

int CharsetBufferFlush()
{
    if (batch.held > 0) {
        CharsetDrawQuads(batch.charset, batch.vertices, batch.indices, batch.held);
    }
    batch.held = 0;
    batch.charset = nullptr;
    return 1;
}

// Opening again frees the earlier arrays and drops quads not yet flushed. The batch counts as open
// only once both arrays exist.
int CharsetBufferOpen()
{
    CharsetBufferClose();
    batch.vertices = static_cast<Immediate2DVertex*>(
        MemoryAlloc(sizeof(Immediate2DVertex) * kCharsetQuadVertices * kBatchCharacters, kBatchHint));
    if (batch.vertices == nullptr) {
        return 0;
    }
    batch.indices = static_cast<std::uint16_t*>(
        MemoryAlloc(sizeof(std::uint16_t) * kCharsetQuadIndices * kBatchCharacters, kBatchHint));
    if (batch.indices == nullptr) {
        MemoryFree(batch.vertices);
        batch.vertices = nullptr;
        return 0;
    }
    batch.open = true;
    return 1;
}

// Held quads are lost unless CharsetBufferFlush ran before.
void CharsetBufferClose()
{
    FreeBlock(batch.vertices);
    FreeBlock(batch.indices);
    batch = CharsetBatch{};
}

}  // namespace ox
