#pragma once
// A painter that paints the HUD through the engine, as the game does, and keeps what the last frame
// drew: the texts, the names of the textures of its quads, and the back buffer as the HUD left it,
// read when the HUD's overlay ends, before the picture is shown.

#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "platform/d3d9/tests/display/surface_pixels.h"
#include "presentation/hud/hud_painter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gd::test {

struct SWatchedText {
    std::string strText;
    SHudColour colour;
};

class CHudFrameWatch : public CHudPainter {
public:
    void EndOverlay(ox::Camera* camera) override
    {
        CHudPainter::EndOverlay(camera);
        if (bReadPicture) {
            picture = d3d9::testing::ReadBackBufferPixels(ox::d3d9Device.device);
        }
        m_texts.swap(m_drawingTexts);
        m_drawingTexts.clear();
        m_quads.swap(m_drawingQuads);
        m_drawingQuads.clear();
    }
    void Quad(const HudQuad& corners, ox::Texture* texture, float reciprocalZ) override
    {
        if (texture) {
            m_drawingQuads.emplace_back(texture->name);
        }
        CHudPainter::Quad(corners, texture, reciprocalZ);
    }
    void Text(ox::Font2D* font, const std::string& text, float height, float x, float y, const SHudColour& colour,
              ox::Brush2D* brush) override
    {
        m_drawingTexts.push_back({text, colour});
        CHudPainter::Text(font, text, height, x, y, colour, brush);
    }

    // Of the last frame the HUD finished.
    const std::vector<SWatchedText>& Texts() const { return m_texts; }
    const SWatchedText* FindText(const std::string& wanted) const
    {
        const auto found = std::find_if(m_texts.begin(), m_texts.end(),
                                        [&](const SWatchedText& text) { return text.strText == wanted; });
        return found == m_texts.end() ? nullptr : &*found;
    }
    bool DrewQuadOf(const std::string& texture) const
    {
        return std::find(m_quads.begin(), m_quads.end(), texture) != m_quads.end();
    }

    bool bReadPicture = false;
    d3d9::testing::SurfacePixels picture;

private:
    std::vector<SWatchedText> m_texts;
    std::vector<SWatchedText> m_drawingTexts;
    std::vector<std::string> m_quads;
    std::vector<std::string> m_drawingQuads;
};

}  // namespace gd::test
