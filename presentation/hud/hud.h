#pragma once

#include "presentation/hud/hud_image_names.h"
#include "presentation/hud/hud_neighbours.h"
#include "presentation/hud/hud_painter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ox {
struct Brush2D;
struct Camera;
struct Font2D;
struct Texture;
struct World;
}  // namespace ox

// The in-game overlay over the view of the followed vehicle: the status panel with health and boost
// bars and the radar in the lower-right corner, the objectives in the upper-right, the crosshair with
// the name and health of what it points at, the Repair/Use prompt and progress, ammunition and weapon,
// the chat and debug lines and the fading event messages, and, while the map key is held, the level
// map. A member of the world: fonts and textures come with each level and go with it. Everything it
// knows of the level it reads through the HUD's neighbour (presentation/hud/hud_neighbours.h).
namespace gd {

class CCameraEntity;
class CEntity;

// What the HUD shows of the entity under the crosshair.
struct SCrosshairTarget {
    std::int32_t iSide = 3;  // 3: no side at all, until a first target is seen
    bool bPresent = false;
    std::string strName;
    float fHealth = 0.0f;
    float fMaxHealth = 0.0f;
    bool bDamageable = false;
};

// A chat, debug or event line with the seconds it still shows.
struct SHudLine {
    std::string strText;
    float fLife = 10.0f;
};

// The HUD's fonts.
enum EHudFont : std::size_t {
    kHudFontText,        // "Pakenham16": lines, names, the prompt
    kHudFontDigits,      // "sypher": the ammunition count
    kHudFontIcons,       // "icons": the weapon symbol
    kHudFontObjectives,  // "gunship12": event messages and objectives
    kHudFontCount,
};

class CHud {
public:
    // What a level loaded is released when the level is cleared, while the engine still runs.
    CHud() = default;
    CHud(const CHud&) = delete;
    CHud& operator=(const CHud&) = delete;

    // Fonts, the white brush and the HUD's 2D camera in the level's engine world; a font that cannot
    // be read is reported once and its text left out.
    void LoadResources();
    // The level's map names, then every texture the HUD draws.
    void LoadTextures();
    void ReleaseResources();

    void AddDebugLine(const std::string& text);
    void AddMessage(const std::string& text);
    // Empties the event messages; the chat and debug lines stay.
    void ClearMessages();
    // With an entity's facts: they are copied and the target is present. Null clears present only,
    // so the last facts stay as they were.
    void SetCrosshairTarget(const SCrosshairTarget* facts);
    // The map key's state.
    void SetFullMapShown(bool shown) { m_bFullMapShown = shown; }
    bool IsFullMapShown() const { return m_bFullMapShown; }

    // The radar state around the viewed vehicle, with the Korvath's bearing and distance.
    void UpdateRadar(const CEntity& viewer);
    // The frame's overlay over the view; roadWarrior is the followed car, or null.
    void Render(const CCameraEntity& view, float dt, const CEntity* roadWarrior);

    // Kept by pointer; null restores the engine's.
    void SetPainter(CHudPainter* painter) { m_pPainter = painter ? painter : &GetEnginePainter(); }

    // The texts of the chat and debug lines and of the event messages, oldest first.
    std::vector<std::string> GetDebugLines() const;
    std::vector<std::string> GetMessages() const;
    const SCrosshairTarget& GetCrosshairTarget() const { return m_crosshairTarget; }
    float GetViewerX() const { return m_fViewerX; }
    float GetViewerZ() const { return m_fViewerZ; }
    float GetHeading() const { return m_fHeading; }
    float GetKorvathBearing() const { return m_fKorvathBearing; }
    float GetKorvathDistance() const { return m_fKorvathDistance; }

private:
    // The level's three pictures after the shared images.
    enum ELevelPicture : std::size_t {
        kRadarMap,
        kInGameMap,
        kObjectiveImage,
        kLevelPictureCount,
    };

    struct SFrame {
        float fWidth = 0.0f;
        float fHeight = 0.0f;
        SHudScene scene;
    };

    ox::Texture* Image(EHudImage image) const { return m_images[image]; }
    void Quad(const HudQuad& corners, ox::Texture* texture);
    void Rectangle(float left, float top, float right, float bottom, ox::Texture* texture);
    void Text(EHudFont font, const std::string& text, float height, float x, float y, const SHudColour& colour);
    float Height(EHudFont font);
    float Width(EHudFont font, const std::string& text, float height);

    void DrawPanel(const SFrame& frame, const CCameraEntity& view, const CEntity* roadWarrior);
    void DrawLines(std::vector<SHudLine>& lines, float dt, const SFrame& frame, bool newestFirst);
    void DrawCrosshair(const SFrame& frame, const CEntity& roadWarrior);
    void DrawTargetInfo(const SFrame& frame);
    void DrawActionPrompt(const SFrame& frame, const SHudVehicle& vehicle);
    void DrawRepairProgress(const SFrame& frame, float progress);

    // radar.cpp
    void DrawRadarBackground(const SFrame& frame);
    void DrawRadarIcons(const SFrame& frame, const CEntity* viewer, const SHudEntity& place);
    void DrawNeedles(const SFrame& frame);
    void DrawFullMap(const SFrame& frame);

    float m_fViewerX = 0.0f;
    float m_fViewerZ = 0.0f;
    float m_fHeading = 0.0f;
    float m_fKorvathBearing = 0.0f;
    float m_fReciprocalDepth = 1.0f;
    float m_fKorvathDistance = 0.0f;
    bool m_bKorvathKnown = false;
    std::vector<SHudLine> m_debugLines;
    std::vector<SHudLine> m_messages;
    SHudLevel m_level;
    bool m_bFullMapShown = false;
    SCrosshairTarget m_crosshairTarget;
    std::array<ox::Texture*, kHudImageCount> m_images{};
    std::array<ox::Texture*, kLevelPictureCount> m_levelPictures{};
    ox::Brush2D* m_pBrush = nullptr;
    std::array<ox::Font2D*, kHudFontCount> m_fonts{};
    ox::Camera* m_pCamera = nullptr;
    ox::World* m_pCameraWorld = nullptr;
    CHudPainter* m_pPainter = &GetEnginePainter();
};

}  // namespace gd
