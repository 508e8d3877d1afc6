/*
 * Turns characters into clipped, textured quads and draws them through the device's 2D interface.
 * CharsetEmitQuads only writes to the caller's arrays: it finds each glyph's cell in the charset's
 * raster, trims the cell and the screen box together, and appends four vertices and six indices.
 * CharsetDrawQuads then submits such arrays in one call, with the render states saved before and
 * restored after. The two share no state of their own, so a caller may emit several times, passing
 * the right firstVertex, and draw once.
 */
#include "engine/toolkits/charset_quads.h"

#include <cstdint>
#include <iterator>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/toolkits/charset_font.h"

namespace ox {

namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr unsigned char kUnknownCharacter = '?';

// The engine render states the draw changes, in the order they are kept and put back.
enum CharsetRenderState : std::int32_t {
    kStateTextureRaster = 1,
    kStateDepthTest = 6,
    kStateDepthWrite = 8,
    kStateTextureFilter = 9,
    kStateSourceBlend = 10,
    kStateDestinationBlend = 11,
    kStateCullMode = 20,
};
// One list serves both the saving and the restoring, so a state that CharsetDrawQuads sets must
// also stand here or it leaks into later drawing.
constexpr std::int32_t kKeptStates[] = {kStateDepthTest,        kStateDepthWrite,    kStateSourceBlend,
                                        kStateDestinationBlend, kStateTextureRaster, kStateTextureFilter,
                                        kStateCullMode};
constexpr std::uint32_t kFilterNearest = 1;
constexpr std::uint32_t kCullNone = 1;

struct Box {
    std::int32_t x0;
    std::int32_t y0;
    std::int32_t x1;
    std::int32_t y1;
};

// Codes outside the font would address cells beyond it: they show as a question mark.
std::int32_t GlyphOf(char character)
{
    // Plain char may be signed, which would make codes from 128 up negative. 'A' (65) gives glyph
    // 33; '{' (123) is one past the last code and gives the question mark's 31.
    const auto code = static_cast<unsigned char>(character);
    const bool inFont = code >= kCharsetFirstCode && code < kCharsetFirstCode + kCharsetGlyphCount;
    return (inFont ? code : kUnknownCharacter) - kCharsetFirstCode;
}

// A glyph cut by an edge is drawn from the matching part of its cell.
void Clip(std::int32_t* low, std::int32_t* high, std::int32_t* textureLow, std::int32_t* textureHigh,
          std::int32_t limit)
{
    // The low edge goes first, because the high edge below is measured from the adjusted values. A
    // low of -3 becomes 0 and the texture range starts 3 texels later.
    if (*low < 0) {
        *textureLow -= *low;
        *low = 0;
    }
    // With a limit of 640, a box from 636 to 644 ends at 639 and its texture range at 3 texels
    // past its start.
    if (*high > limit - 1) {
        *high = limit - 1;
        *textureHigh = *textureLow + (limit - 1 - *low);
    }
}

void* AsStateValue(std::uintptr_t value)
{
    // The number itself travels in the pointer, since setRenderState takes integers and the raster
    // through the same parameter.
    return reinterpret_cast<void*>(value);
}

}  // namespace

std::int32_t CharsetEmitQuads(const char* text, std::int32_t count, const Charset* charset, std::int32_t x,
                              std::int32_t y, Immediate2DVertex* vertices, std::uint16_t* indices,
                              std::int32_t firstVertex, std::int32_t skipBlanks)
{
    const Camera* camera = engineInstance->currentCamera;
    const Raster* frameBuffer = camera != nullptr ? camera->frameBuffer : nullptr;
    // Without a current camera or frame buffer there is nothing to clip against, so no quad is
    // written.
    if (frameBuffer == nullptr) {
        return 0;
    }
    const std::int32_t width = frameBuffer->width;
    const std::int32_t height = frameBuffer->height;
    const float textureWidth = static_cast<float>(charset->width);
    const float textureHeight = static_cast<float>(charset->height);
    const float z = engineInstance->deviceRecord.zBufferNear;
    const float reciprocalW = 1.0f / camera->nearPlane;
    CharsetDesc desc{};
    std::int32_t side = 0;
    CharsetGetFontData(&desc, &side);

    std::int32_t quads = 0;
    // The pen moves in the loop header, so characters passed over with continue still take up
    // their 8 pixels.
    for (std::int32_t i = 0; i < count; ++i, x += kCharsetGlyphWidth) {
        if (skipBlanks != 0 && text[i] == ' ') {
            continue;
        }
        Box box{x, y, x + kCharsetGlyphWidth, y + kCharsetGlyphHeight};
        // Clip relies on this test: a box wholly outside would come out with its edges reversed. A
        // box that ends exactly at 0, such as y = -14, counts as outside.
        if (!(box.y0 < height && box.y1 > 0 && box.x0 < width && box.x1 > 0)) {
            continue;
        }
        const std::int32_t glyph = GlyphOf(text[i]);
        // If tileWidth were 10, glyph 33 would sit in column 3 of row 3, with its cell at texel
        // (27, 45). The cell is one texel wider and higher than the glyph, which keeps neighbours
        // apart.
        Box texels{kCharsetCellWidth * (glyph % desc.tileWidth), kCharsetCellHeight * (glyph / desc.tileWidth), 0, 0};
        texels.x1 = texels.x0 + kCharsetGlyphWidth;
        texels.y1 = texels.y0 + kCharsetGlyphHeight;
        Clip(&box.y0, &box.y1, &texels.y0, &texels.y1, height);
        Clip(&box.x0, &box.x1, &texels.x0, &texels.x1, width);
        // Texel centres, so that nearest filtering picks exactly the glyph's texels.
        const float left = (static_cast<float>(texels.x0) + 0.5f) / textureWidth;
        const float right = (static_cast<float>(texels.x1) + 0.5f) / textureWidth;
        const float top = (static_cast<float>(texels.y0) + 0.5f) / textureHeight;
        const float bottom = (static_cast<float>(texels.y1) + 0.5f) / textureHeight;
        const float x0 = static_cast<float>(box.x0);
        const float x1 = static_cast<float>(box.x1);
        const float y0 = static_cast<float>(box.y0);
        const float y1 = static_cast<float>(box.y1);
        // Placed by quads written, not by i, so skipped characters leave no gaps in the arrays.
        Immediate2DVertex* quad = vertices + kCharsetQuadVertices * quads;
        quad[0] = Immediate2DVertex{x0, y0, z, reciprocalW, kOpaqueWhite, left, top};
        quad[1] = Immediate2DVertex{x0, y1, z, reciprocalW, kOpaqueWhite, left, bottom};
        quad[2] = Immediate2DVertex{x1, y1, z, reciprocalW, kOpaqueWhite, right, bottom};
        quad[3] = Immediate2DVertex{x1, y0, z, reciprocalW, kOpaqueWhite, right, top};
        // Vertex numbers must fit 16 bits, which is why callers limit their runs. With firstVertex
        // 40 and two quads written, base is 48 and the indices are 48, 49, 50, 48, 50, 51: two
        // triangles sharing the diagonal from top left to bottom right.
        const auto base = static_cast<std::uint16_t>(firstVertex + kCharsetQuadVertices * quads);
        std::uint16_t* out = indices + kCharsetQuadIndices * quads;
        const std::uint16_t corners[kCharsetQuadIndices] = {0, 1, 2, 0, 2, 3};
        for (std::int32_t k = 0; k < kCharsetQuadIndices; ++k) {
            out[k] = static_cast<std::uint16_t>(base + corners[k]);
        }
        ++quads;
    }
    return quads;
}

void CharsetDrawQuads(Charset* charset, Immediate2DVertex* vertices, std::uint16_t* indices, std::int32_t quadCount)
{
    DeviceRecord& device = engineInstance->deviceRecord;
    // Checked before any state is touched, so a device lacking one of these functions is left as
    // it was.
    if (device.getRenderState == nullptr || device.setRenderState == nullptr ||
        device.immediate2DRenderIndexedPrimitive == nullptr) {
        return;
    }
    // 32-bit states fill the low half of a zeroed word; the raster state fills all of it.
    std::uintptr_t kept[std::size(kKeptStates)] = {};
    for (std::size_t i = 0; i < std::size(kKeptStates); ++i) {
        device.getRenderState(kKeptStates[i], &kept[i]);
    }
    device.setRenderState(kStateDepthTest, AsStateValue(0));
    device.setRenderState(kStateDepthWrite, AsStateValue(0));
    device.setRenderState(kStateTextureFilter, AsStateValue(kFilterNearest));
    // The charset pointer itself is handed over as the texture raster.
    device.setRenderState(kStateTextureRaster, charset);
    device.setRenderState(kStateSourceBlend, AsStateValue(kBlendSourceAlpha));
    device.setRenderState(kStateDestinationBlend, AsStateValue(kBlendInverseSourceAlpha));
    device.setRenderState(kStateCullMode, AsStateValue(kCullNone));
    device.immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices, kCharsetQuadVertices * quadCount,
                                             indices, kCharsetQuadIndices * quadCount);
    for (std::size_t i = 0; i < std::size(kKeptStates); ++i) {
        device.setRenderState(kKeptStates[i], AsStateValue(kept[i]));
    }
}

}  // namespace ox
