#pragma once
// A painter for headless HUD tests: it records every quad with its texture's name, every text with its
// font's name, place and colour, and every render state, and lays text out by fixed measures: each
// font its own height, each character half as wide as the height. Fonts named in `missing` cannot be
// read. The 2D camera is left out and the overlay always begins.

#include "engine/core/texture.h"
#include "presentation/hud/hud_painter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gd::test {

struct SRecordedQuad {
    std::string strTexture;
    HudQuad corners;
    float fReciprocalZ;
};

struct SRecordedText {
    std::string strFont;
    std::string strText;
    float fHeight;
    float fX;
    float fY;
    SHudColour colour;
};

class CHudRecorder : public CHudPainter {
public:
    ox::Texture* GetTexture(const std::string& name) override
    {
        std::unique_ptr<ox::Texture>& texture = m_textures[name];
        if (!texture) {
            texture = std::make_unique<ox::Texture>();
        }
        return texture.get();
    }
    ox::Font2D* ReadFont(const char* name) override
    {
        if (missing.count(name)) {
            return nullptr;
        }
        m_fontNames.push_back(name);
        ++fontsRead;
        // Any distinct address stands for the font: the recorder never reads through it.
        return reinterpret_cast<ox::Font2D*>(m_fontNames.size());
    }
    void DestroyFont(ox::Font2D*) override { ++fontsDestroyed; }
    ox::Brush2D* CreateWhiteBrush() override { return nullptr; }
    void DestroyBrush(ox::Brush2D*) override {}
    ox::Camera* CreateCamera(ox::World*) override { return nullptr; }
    void DestroyCamera(ox::Camera*, ox::World*) override {}
    void AttachCamera(ox::Camera*, ox::Camera*) override {}
    bool BeginOverlay(ox::Camera*) override
    {
        ++overlays;
        return true;
    }
    void EndOverlay(ox::Camera*) override {}
    bool PushPixelTransform() override { return true; }
    void PopTransform() override {}
    void Quad(const HudQuad& corners, ox::Texture* texture, float reciprocalZ) override
    {
        if (texture) {
            quads.push_back({NameOf(texture), corners, reciprocalZ});
        }
    }
    void SetState(ox::EngineRenderState state, std::uintptr_t value) override { states.emplace_back(state, value); }
    float FontHeight(const ox::Font2D* font) override
    {
        static const std::map<std::string, float> kHeights{
            {"Pakenham16", 16.0f}, {"sypher", 20.0f}, {"icons", 32.0f}, {"gunship12", 12.0f}};
        return kHeights.at(FontName(font));
    }
    float TextWidth(const ox::Font2D*, const std::string& text, float height) override
    {
        return 0.5f * height * static_cast<float>(text.size());
    }
    void Text(ox::Font2D* font, const std::string& text, float height, float x, float y, const SHudColour& colour,
              ox::Brush2D*) override
    {
        texts.push_back({FontName(font), text, height, x, y, colour});
    }

    // The recorded quads of that texture, in drawing order.
    std::vector<SRecordedQuad> QuadsOf(const std::string& texture) const
    {
        std::vector<SRecordedQuad> found;
        for (const SRecordedQuad& quad : quads) {
            if (quad.strTexture == texture) {
                found.push_back(quad);
            }
        }
        return found;
    }
    // The recorded texts in that font, in drawing order.
    std::vector<SRecordedText> TextsIn(const std::string& font) const
    {
        std::vector<SRecordedText> found;
        for (const SRecordedText& text : texts) {
            if (text.strFont == font) {
                found.push_back(text);
            }
        }
        return found;
    }
    void Clear()
    {
        quads.clear();
        texts.clear();
        states.clear();
    }

    std::set<std::string> missing;
    std::vector<SRecordedQuad> quads;
    std::vector<SRecordedText> texts;
    std::vector<std::pair<ox::EngineRenderState, std::uintptr_t>> states;
    int overlays = 0;
    int fontsRead = 0;
    int fontsDestroyed = 0;

private:
    std::string NameOf(const ox::Texture* texture) const
    {
        for (const auto& [name, owned] : m_textures) {
            if (owned.get() == texture) {
                return name;
            }
        }
        return "?";
    }
    std::string FontName(const ox::Font2D* font) const
    {
        return m_fontNames.at(reinterpret_cast<std::size_t>(font) - 1);
    }

    std::map<std::string, std::unique_ptr<ox::Texture>> m_textures;
    std::vector<std::string> m_fontNames;
};

}  // namespace gd::test
