/*
 * Draws text in a local space where a glyph is one unit high, with a pushed transform supplying
 * position, height and baseline. Bitmap glyphs become textured quads, gathered in the toolkit's
 * shared vertex buffer and drawn when the texture changes or the buffer fills; outline glyphs are
 * stroked one by one. Font2DShowParagraph splits text into lines and passes each to the font's own
 * draw function, so it serves both kinds. Widths and advances are in units of the height until
 * multiplied by it, and each pushed transform level is popped before its function returns.
 */
#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/error.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/toolkit2d/transform2d.h"

namespace ox {

namespace {

constexpr std::int32_t kQuadsPerBatch = kToolkit2DBufferVertices / 4;
// Textured vertices (0x1) that need no clipping (0x4).
constexpr std::uint32_t kGlyphDrawFlags = kImmediate3DTextured | kImmediate3DNoClip;

// For quad k the indexes 4k, 4k + 2, 4k + 3, 4k, 4k + 3, 4k + 1: two triangles over its four
// vertices (bottom-left, top-left, bottom-right, top-right).
struct QuadIndexes {
    std::uint16_t values[kQuadsPerBatch * 6];

    // Quad 1 gives 4, 6, 7, 4, 7, 5. The pattern does not depend on the text, so one table filled
    // at start-up serves every batch.
    QuadIndexes()
    {
        for (std::int32_t k = 0; k < kQuadsPerBatch; ++k) {
            const auto base = static_cast<std::uint16_t>(4 * k);
            const std::uint16_t quad[6] = {
                base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3),
                base, static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 1)};
            std::memcpy(&values[6 * k], quad, sizeof(quad));
        }
    }
};

const QuadIndexes kQuadIndexes;

void* StateValue(std::uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

void UseTexture(const Texture* texture)
{
    const DeviceRecord& device = engineInstance->deviceRecord;
    if (device.setRenderState == nullptr) {
        return;
    }
    // Without a texture only the raster is cleared and the filter stays as it was.
    if (texture != nullptr) {
        device.setRenderState(kEngineStateTextureFilter, StateValue(texture->filterMode));
    }
    device.setRenderState(kEngineStateTextureRaster, texture != nullptr ? texture->raster : nullptr);
}

// Draws the first quads of the shared vertex buffer. Zero is allowed, so callers can flush without
// checking whether anything is waiting.
void DrawQuads(const Matrix* matrix, std::int32_t quads)
{
    if (quads > 0) {
        Toolkit2DDrawBuffer(matrix, 4 * quads, kPrimitiveTriangleList, kQuadIndexes.values, 6 * quads, kGlyphDrawFlags);
    }
}

// Places the glyphs' local space: position, then the height, then down by the baseline. Answers
// whether the level was pushed, so that the caller pops only its own level.
bool PushGlyphSpace(const Font2D* font, float height, const float* position)
{
    if (Transform2DPush() == 0) {
        return false;
    }
    Transform2DTranslate(position[0], position[1]);
    Transform2DScale(height, height);
    // The baseline is a fraction of the height, so it is applied inside the scale. With height 20
    // and baseline 0.25 the glyphs move down by 5.
    Transform2DTranslate(0.0f, -font->baseline);
    return true;
}

// The colours of a glyph's left and right edges, top and bottom.
struct EdgeColours {
    std::uint32_t bottomLeft;
    std::uint32_t topLeft;
    std::uint32_t bottomRight;
    std::uint32_t topRight;
};

// Without a gradient every vertex takes the packed colour, found once for the whole text.
EdgeColours GlyphColours(const Brush2D* brush, float width, float left, float right)
{
    // Written as a negation so that a width that is not a number also takes the flat colours and
    // never reaches the division.
    if ((brush->flags & kBrush2DGradient) == 0 || !(width > 0.0f)) {
        const std::uint32_t bottom = Brush2DBottomColour(brush, 0.0f);
        const std::uint32_t top = Brush2DTopColour(brush, 0.0f);
        return EdgeColours{bottom, top, bottom, top};
    }
    // Edges become fractions of the whole text: with width 4, a glyph from 1 to 1.5 takes the
    // colours at 0.25 and 0.375.
    const float tl = left / width;
    const float tr = right / width;
    return EdgeColours{Brush2DBottomColour(brush, tl), Brush2DTopColour(brush, tl), Brush2DBottomColour(brush, tr),
                       Brush2DTopColour(brush, tr)};
}

// Bottom-left, top-left, bottom-right, top-right.
void SetQuad(Immediate3DVertex* quad, float left, float right, float z, const EdgeColours& colours,
             const Font2DGlyph& glyph)
{
    // Quads are one unit high, as the pushed scale supplies the real height. The corner order must
    // match the index table.
    quad[0] = Immediate3DVertex{left, 0.0f, z, 0.0f, 0.0f, 0.0f, colours.bottomLeft, glyph.uL, glyph.vB};
    quad[1] = Immediate3DVertex{left, 1.0f, z, 0.0f, 0.0f, 0.0f, colours.topLeft, glyph.uL, glyph.vT};
    quad[2] = Immediate3DVertex{right, 0.0f, z, 0.0f, 0.0f, 0.0f, colours.bottomRight, glyph.uR, glyph.vB};
    quad[3] = Immediate3DVertex{right, 1.0f, z, 0.0f, 0.0f, 0.0f, colours.topRight, glyph.uR, glyph.vT};
}

}  // namespace

// On success position[0] moves to the end of the text, so that a following call continues there.
// On failure position is unchanged.
Font2D* Font2DDrawBitmap(Font2D* font, const char* text, float height, float* position, const Brush2D* brush)
{
    // The colour fractions need the whole width only when the colours run along the text.
    float width = 0.0f;
    if ((brush->flags & kBrush2DGradient) != 0) {
        Font2DMeasureString(font, text, &width, nullptr);
    }
    if (!PushGlyphSpace(font, height, position)) {
        return nullptr;
    }
    // Fetched after the push so that it includes the glyph space. The transform then stays as it
    // is until the last batch is drawn.
    const Matrix* matrix = Toolkit2DGetMatrix();
    if (matrix == nullptr) {
        Transform2DPop();
        return nullptr;
    }
    Immediate3DVertex* buffer = Toolkit2DVertexBuffer();
    const float z = Toolkit2DGetDepth();
    const bool gradient = width > 0.0f;
    // Without a gradient these colours serve every glyph; with one they are replaced for each
    // glyph below.
    EdgeColours colours = GlyphColours(brush, width, 0.0f, 0.0f);
    const Texture* batchTexture = nullptr;
    bool anyBatch = false;
    std::int32_t quads = 0;
    float x = 0.0f;
    std::uint32_t code = 0;
    for (const char* at = text; Font2DNextCode(font, &at, &code);) {
        const Font2DGlyph* glyph = Font2DGetGlyph(font, code);
        if (glyph == nullptr) {
            continue;
        }
        // Waiting quads are drawn before the texture changes, since they belong to the old one,
        // and before the buffer is reused from its start. The anyBatch test makes the first glyph
        // set its texture even when that is null, which would otherwise look unchanged.
        if (!anyBatch || glyph->texture != batchTexture || quads == kQuadsPerBatch) {
            DrawQuads(matrix, quads);
            quads = 0;
            if (!anyBatch || glyph->texture != batchTexture) {
                UseTexture(glyph->texture);
                batchTexture = glyph->texture;
            }
            anyBatch = true;
        }
        const float right = x + glyph->advance;
        if (gradient) {
            colours = GlyphColours(brush, width, x, right);
        }
        SetQuad(buffer + 4 * quads, x, right, z, colours, *glyph);
        ++quads;
        x = right + font->spacing;
    }
    DrawQuads(matrix, quads);
    Transform2DPop();
    // x is in units of the height and includes the spacing after the last glyph. At height 20 an x
    // of 3 moves the position by 60.
    position[0] += x * height;
    return font;
}

// Unlike Font2DDrawBitmap, this leaves position as it was.
Font2D* Font2DDrawOutline(Font2D* font, const char* text, float height, float* position, const Brush2D* brush)
{
    if (!PushGlyphSpace(font, height, position)) {
        return nullptr;
    }
    std::uint32_t code = 0;
    for (const char* at = text; Font2DNextCode(font, &at, &code);) {
        const Font2DGlyph* glyph = Font2DGetGlyph(font, code);
        if (glyph == nullptr) {
            continue;
        }
        // A glyph without a path, such as a blank, still advances the text.
        if (glyph->path != nullptr) {
            Path2DStroke(glyph->path, brush);
        }
        // The steps add up in the pushed level, so each glyph starts where the last ended and the
        // single pop undoes them all.
        Transform2DTranslate(glyph->advance + font->spacing, 0.0f);
    }
    Transform2DPop();
    return font;
}

// The box is left, bottom, width and height. Alignment 0 is left, 1 centred and 2 right. Lines
// that do not fit the box's height are not drawn.
Font2D* Font2DShowParagraph(Font2D* font, const char* text, float height, const float* box, std::int32_t alignment,
                            const Brush2D* brush)
{
    if (font == nullptr || text == nullptr || box == nullptr || brush == nullptr || !(height > 0.0f) || alignment < 0 ||
        alignment > 2) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    const float fraction = 0.5f * static_cast<float>(alignment);
    const std::size_t length = std::strlen(text);
    // Each line is a slice of the text, so one buffer of the text's length plus the terminator
    // fits them all.
    auto* line = static_cast<char*>(MemoryAlloc(length + 1, kHintToolkit2DTemporary));
    if (line == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
    // The y of a line is its bottom edge. A box at 0 of height 50 with text of height 20 gives
    // lines at 30 and 10; the next, at -10, falls below the box and ends the loop.
    float y = box[1] + box[3] - height;
    const char* at = text;
    while (*at != '\0' && y >= box[1]) {
        // The line runs to the first space after other characters once it is wider than the box,
        // or to a newline.
        const char* end = at;
        float running = 0.0f;
        bool seenWord = false;
        std::uint32_t code = 0;
        for (const char* next = at; Font2DNextCode(font, &next, &code);) {
            // Spaces before the first word never break a line, and a word is never split, so a
            // line can be wider than the box.
            if (code == '\n' || (code == ' ' && seenWord && running * height > box[2])) {
                break;
            }
            seenWord = seenWord || code != ' ';
            if (const Font2DGlyph* glyph = Font2DGetGlyph(font, code)) {
                running += glyph->advance + font->spacing;
            }
            // Moved only past accepted characters, so the breaking space or newline stays outside
            // the line.
            end = next;
        }
        const auto bytes = static_cast<std::size_t>(end - at);
        std::memcpy(line, at, bytes);
        line[bytes] = '\0';
        float lineWidth = 0.0f;
        Font2DMeasureString(font, line, &lineWidth, nullptr);
        // The free width times the fraction. A box 200 wide with height 20 and a line width of 6
        // leaves (10 - 6) * 20 = 80, so a centred line starts 40 in and a right-aligned one 80.
        float position[2] = {box[0] + (box[2] / height - lineWidth) * height * fraction, y};
        font->draw(font, line, height, position, brush);
        at = end;
        // One newline is taken for each line, so an empty line in the text still uses up a row.
        if (*at == '\n') {
            ++at;
        }
        while (*at == ' ') {
            ++at;
        }
        // Falls on every pass, so the loop ends even when a line took no bytes of the text.
        y -= height;
    }
    MemoryFree(line);
    return font;
}

}  // namespace ox
