#pragma once

#include "engine/core/engine_render_state.h"
#include "engine/core/vector_types.h"

#include <array>
#include <cstdint>
#include <string>

namespace ox {
struct Brush2D;
struct Camera;
struct Font2D;
struct Texture;
struct World;
}  // namespace ox

// Where the HUD's strokes go: screen quads, render states, and text with the fonts, brush and 2D
// camera it is drawn with and the font measures it is laid out by. The HUD draws through one painter;
// the default paints through the engine and the 2D toolkit, and a test puts a recorder in its place to
// read what a frame drew.
namespace gd {

// Corners in the order bottom-left, bottom-right, top-left, top-right of the image, in pixels, y down.
using HudQuad = std::array<ox::Vector2, 4>;

struct SHudColour {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
};

class CHudPainter {
public:
    virtual ~CHudPainter() = default;
    // Null when no font of that name can be read.
    // Through the texture manager, which ends the program for a missing one.
    virtual ox::Texture* GetTexture(const std::string& name);
    virtual ox::Font2D* ReadFont(const char* name);
    virtual void DestroyFont(ox::Font2D* font);
    virtual ox::Brush2D* CreateWhiteBrush();
    virtual void DestroyBrush(ox::Brush2D* brush);
    // The 2D camera with its frame, in the engine world when there is one; null when none can be made.
    virtual ox::Camera* CreateCamera(ox::World* world);
    virtual void DestroyCamera(ox::Camera* camera, ox::World* world);
    // The 2D camera draws into the view camera's rasters and becomes the toolkit's camera.
    virtual void AttachCamera(ox::Camera* camera, ox::Camera* view);
    // False when the 2D camera's update cannot begin.
    virtual bool BeginOverlay(ox::Camera* camera);
    virtual void EndOverlay(ox::Camera* camera);
    // Text positions in pixels from the lower-left corner, until the pop; false, with nothing to pop,
    // when they cannot be set.
    virtual bool PushPixelTransform();
    virtual void PopTransform();
    // Nothing for a null texture.
    virtual void Quad(const HudQuad& corners, ox::Texture* texture, float reciprocalZ);
    virtual void SetState(ox::EngineRenderState state, std::uintptr_t value);
    virtual float FontHeight(const ox::Font2D* font);
    virtual float TextWidth(const ox::Font2D* font, const std::string& text, float height);
    // The text as written, the left end of its baseline at (x, y), y upward; the brush takes the colour.
    virtual void Text(ox::Font2D* font, const std::string& text, float height, float x, float y,
                      const SHudColour& colour, ox::Brush2D* brush);
};

// The engine's painter.
CHudPainter& GetEnginePainter();

}  // namespace gd
