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
    if (texture != nullptr) {
        device.setRenderState(kEngineStateTextureFilter, StateValue(texture->filterMode));
    }
    device.setRenderState(kEngineStateTextureRaster, texture != nullptr ? texture->raster : nullptr);
}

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
    Transform2DTranslate(0.0f, -font->baseline);
    return true;
}

void SetVertex(Immediate3DVertex* vertex, float x, float y, std::uint32_t colour, float u, float v)
{
    *vertex = Immediate3DVertex{x, y, Toolkit2DGetDepth(), 0.0f, 0.0f, 0.0f, colour, u, v};
}

}  // namespace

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
    const Matrix* matrix = Toolkit2DGetMatrix();
    if (matrix == nullptr) {
        Transform2DPop();
        return nullptr;
    }
    Immediate3DVertex* buffer = Toolkit2DVertexBuffer();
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
        const float tl = width > 0.0f ? x / width : 0.0f;
        const float tr = width > 0.0f ? right / width : 0.0f;
        Immediate3DVertex* quad = buffer + 4 * quads;
        SetVertex(&quad[0], x, 0.0f, Brush2DBottomColour(brush, tl), glyph->uL, glyph->vB);
        SetVertex(&quad[1], x, 1.0f, Brush2DTopColour(brush, tl), glyph->uL, glyph->vT);
        SetVertex(&quad[2], right, 0.0f, Brush2DBottomColour(brush, tr), glyph->uR, glyph->vB);
        SetVertex(&quad[3], right, 1.0f, Brush2DTopColour(brush, tr), glyph->uR, glyph->vT);
        ++quads;
        x = right + font->spacing;
    }
    DrawQuads(matrix, quads);
    Transform2DPop();
    position[0] += x * height;
    return font;
}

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
        if (glyph->path != nullptr) {
            Path2DStroke(glyph->path, brush);
        }
        Transform2DTranslate(glyph->advance + font->spacing, 0.0f);
    }
    Transform2DPop();
    return font;
}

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
    auto* line = static_cast<char*>(MemoryAlloc(length + 1, kHintToolkit2DTemporary));
    if (line == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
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
            if (code == '\n' || (code == ' ' && seenWord && running * height > box[2])) {
                break;
            }
            seenWord = seenWord || code != ' ';
            if (const Font2DGlyph* glyph = Font2DGetGlyph(font, code)) {
                running += glyph->advance + font->spacing;
            }
            end = next;
        }
        const auto bytes = static_cast<std::size_t>(end - at);
        std::memcpy(line, at, bytes);
        line[bytes] = '\0';
        float lineWidth = 0.0f;
        Font2DMeasureString(font, line, &lineWidth, nullptr);
        float position[2] = {box[0] + (box[2] / height - lineWidth) * height * fraction, y};
        font->draw(font, line, height, position, brush);
        at = end;
        if (*at == '\n') {
            ++at;
        }
        while (*at == ' ') {
            ++at;
        }
        y -= height;
    }
    MemoryFree(line);
    return font;
}

}  // namespace ox
