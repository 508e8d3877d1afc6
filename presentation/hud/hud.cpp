/*
 * Draws the overlay of a frame from what the HUD's neighbour reports, sending text and quads
 * through m_pPainter. A level start needs LoadResources for fonts, brush and camera and
 * LoadTextures for the pictures; ReleaseResources gives back the former. Render takes the screen
 * size and scene into one SFrame that the Draw methods share. The status panel is drawn first,
 * before the HUD's own camera update begins; text lines, crosshair details and the full map follow
 * inside that update. Chat lines and event messages lose their lifetime as they are drawn, so a
 * frame that leaves them out does not age them.
 */
#include "presentation/hud/hud.h"

#include "base/config_system.h"
#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/hud/hud_screen_size.h"
#include "skel/shell_report.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gd {

namespace {

constexpr std::size_t kMostLines = 8;
constexpr float kLineLife = 10.0f;
// Doubles as the scale of the fade: DrawLines uses the remaining seconds times 255 as alpha, which
// fits a byte up to 1.0. A fade of 2 seconds would need its own division, since 1.5 * 255 is 382.
constexpr float kFadeTime = 1.0f;
constexpr float kBarHeight = 96.0f;
constexpr float kPanelWidth = 300.0f;
constexpr float kPanelHeight = 175.0f;
constexpr float kMessagesAboveCentre = 64.0f;  // the event messages start clear of the crosshair
constexpr float kStarBaseline = 55.0f;         // the star glyph in the panel, above the bottom edge
constexpr float kTargetBarWidth = 45.0f;
constexpr float kRepairBarWidth = 202.0f;

constexpr std::uintptr_t kFilterLinear = 2;

// Indexed by EHudFont, so the order here must follow that enum.
const std::array<const char*, kHudFontCount> kFontNames{"Pakenham16", "sypher", "icons", "gunship12"};

// The images the HUD draws, fetched with the level. The buildings' map symbols are fetched by the
// buildings themselves, which hand the HUD their textures.
const EHudImage kLevelImages[] = {
    kHudImageKorvath,
    kHudImageDrone,
    kHudImageAlly,
    kHudImageNpc,
    kHudImagePlayer,
    kHudImageMask,
    kHudImageMapBack,
    kHudImageBlueBar,
    kHudImageRedBar,
    kHudImagePanel,
    kHudImageKorvathArrow,
    kHudImageNorthArrow,
    kHudImageSpanner,
    kHudImageEnterSpawn,
    kHudImageCrosshair,
    kHudImageProgressBar,
    kHudImageProgressBarOutline,
    kHudImageDamageBar,
    kHudImageDamageBarOutline,
};

const SHudColour kWhite{255, 255, 255, 255};
const SHudColour kGreen{64, 255, 64, 255};
const SHudColour kRed{255, 64, 64, 255};

// The target's name takes its side's colour.
SHudColour SideColour(std::int32_t side)
{
    switch (side) {
    case 0:
        return {20, 255, 0, 255};
    case 1:
        return {255, 255, 0, 255};
    case 2:
        return {255, 60, 40, 255};
    // Takes in side 3 as well, the value a target has before a first one is seen.
    default:
        return kWhite;
    }
}

// A part of a whole, 0 where there is no whole to measure by (a maximum of 0 or less, or no number).
float Fraction(float part, float whole)
{
    const float fraction = whole > 0.0f ? part / whole : 0.0f;
    // Catches an infinite or NaN part; a NaN whole already fails the comparison above. 50 of 200
    // gives 0.25.
    return std::isfinite(fraction) ? fraction : 0.0f;
}

bool ReadOption(const char* name)
{
    // Stays true when there is no config system, so the option then counts as on.
    bool value = true;
    if (CConfigSystem* config = GetConfigSystem()) {
        config->GetElementBool(name, &value);
    }
    return value;
}

void AddLine(std::vector<SHudLine>& lines, const std::string& text)
{
    // The oldest line sits at the front and makes room: a ninth line pushes out the first.
    if (lines.size() >= kMostLines) {
        lines.erase(lines.begin());
    }
    lines.push_back({text, kLineLife});
}

std::vector<std::string> TextsOf(const std::vector<SHudLine>& lines)
{
    std::vector<std::string> texts;
    for (const SHudLine& line : lines) {
        texts.push_back(line.strText);
    }
    return texts;
}

}  // namespace

void CHud::LoadResources()
{
    // A repeated load would otherwise overwrite the pointers to the fonts, brush and camera still
    // held.
    ReleaseResources();
    for (std::size_t font = 0; font < kHudFontCount; ++font) {
        m_fonts[font] = m_pPainter->ReadFont(kFontNames[font]);
        // The slot stays null, which Text, Height and Width test for, so the rest of the HUD still
        // draws.
        if (!m_fonts[font]) {
            const std::string report =
                std::string("The HUD's font \"") + kFontNames[font] + "\" cannot be read; its text is left out";
            ShellReportWarning(report.c_str());
        }
    }
    m_pBrush = m_pPainter->CreateWhiteBrush();
    // Remembered so that ReleaseResources takes the camera out of the same world it was added to,
    // whatever the neighbour answers by then.
    m_pCameraWorld = GetHudWorld().GetEngineWorld();
    m_pCamera = m_pPainter->CreateCamera(m_pCameraWorld);
}

void CHud::LoadTextures()
{
    // Must come first: the names of the three level pictures below are read from m_level.
    m_level = GetHudWorld().ReadLevel();
    for (EHudImage image : kLevelImages) {
        m_images[image] = m_pPainter->GetTexture(GetHudImageName(image));
    }
    m_levelPictures[kRadarMap] = m_pPainter->GetTexture(m_level.strHUDMap);
    m_levelPictures[kInGameMap] = m_pPainter->GetTexture(m_level.strInGameMap);
    m_levelPictures[kObjectiveImage] = m_pPainter->GetTexture(m_level.strObjOnePath);
}

void CHud::ReleaseResources()
{
    // The camera goes before m_pCameraWorld is cleared, because DestroyCamera needs that world to
    // remove it. Each pointer is nulled once released, so a second call finds nothing to do.
    if (m_pCamera) {
        m_pPainter->DestroyCamera(m_pCamera, m_pCameraWorld);
        m_pCamera = nullptr;
    }
    m_pCameraWorld = nullptr;
    // A reference to the slot, so that the null is written into the array and not into a copy.
    for (ox::Font2D*& font : m_fonts) {
        if (font) {
            m_pPainter->DestroyFont(font);
            font = nullptr;
        }
    }
    if (m_pBrush) {
        m_pPainter->DestroyBrush(m_pBrush);
        m_pBrush = nullptr;
    }
}

void CHud::AddDebugLine(const std::string& text)
{
    AddLine(m_debugLines, text);
}

void CHud::AddMessage(const std::string& text)
{
    AddLine(m_messages, text);
}

void CHud::ClearMessages()
{
    m_messages.clear();
}

std::vector<std::string> CHud::GetDebugLines() const
{
    return TextsOf(m_debugLines);
}

std::vector<std::string> CHud::GetMessages() const
{
    return TextsOf(m_messages);
}

void CHud::SetCrosshairTarget(const SCrosshairTarget* facts)
{
    if (!facts) {
        m_crosshairTarget.bPresent = false;
        return;
    }
    m_crosshairTarget = *facts;
    // Set after the copy, which brings along the caller's own flag, false by default.
    m_crosshairTarget.bPresent = true;
}

void CHud::Quad(const HudQuad& corners, ox::Texture* texture)
{
    m_pPainter->Quad(corners, texture, m_fReciprocalDepth);
}

void CHud::Rectangle(float left, float top, float right, float bottom, ox::Texture* texture)
{
    // Corners go bottom left, bottom right, top left, top right. The y values count down from the
    // top edge of the screen, so top is the smaller number.
    Quad({ox::Vector2{left, bottom}, {right, bottom}, {left, top}, {right, top}}, texture);
}

// Here y counts up from the bottom edge, the opposite of Rectangle. At a screen height of 600, a
// text at y 540 is near the top, while a rectangle at 540 is near the bottom.
void CHud::Text(EHudFont font, const std::string& text, float height, float x, float y, const SHudColour& colour)
{
    if (m_fonts[font]) {
        m_pPainter->Text(m_fonts[font], text, height, x, y, colour, m_pBrush);
    }
}

float CHud::Height(EHudFont font)
{
    // Zero for a missing font keeps the layout sums valid; Text then draws nothing at the result.
    return m_fonts[font] ? m_pPainter->FontHeight(m_fonts[font]) : 0.0f;
}

float CHud::Width(EHudFont font, const std::string& text, float height)
{
    return m_fonts[font] ? m_pPainter->TextWidth(m_fonts[font], text, height) : 0.0f;
}

void CHud::Render(const CCameraEntity& view, float dt, const CEntity* roadWarrior)
{
    ox::Camera* camera = view.pCamera;
    // Without a frame buffer there is no size to lay out by. Nothing is drawn and no line ages.
    if (!camera || !camera->frameBuffer) {
        return;
    }
    SFrame frame;
    frame.fWidth = static_cast<float>(camera->frameBuffer->width);
    frame.fHeight = static_cast<float>(camera->frameBuffer->height);
    SetHudScreenSize({frame.fWidth, frame.fHeight});
    // Passed with the quads of this frame, so it has to be set before the first draw. A near plane
    // of 0.1 gives 10.
    m_fReciprocalDepth = 1.0f / camera->nearPlane;
    GetHudWorld().ReadScene(&frame.scene);
    if (m_pCamera) {
        // Repeated each frame so that the HUD's camera draws into the buffers the view has now.
        m_pPainter->AttachCamera(m_pCamera, camera);
    }
    m_pPainter->SetState(ox::kEngineStateTextureFilter, kFilterLinear);
    // The overlay has to cover the scene whatever its depth, and must not leave depth values of
    // its own.
    m_pPainter->SetState(ox::kEngineStateZTestEnable, 0);
    m_pPainter->SetState(ox::kEngineStateZWriteEnable, 0);
    if (view.iMode == CCameraEntity::kModeFollowing) {
        DrawPanel(frame, view, roadWarrior);
    }
    if (!m_pPainter->BeginOverlay(m_pCamera)) {
        return;
    }
    // Without the pixel transform the text is skipped and keeps its remaining life, but the map
    // below can still be drawn.
    if (m_pPainter->PushPixelTransform()) {
        DrawLines(m_debugLines, dt, frame, false);
        DrawLines(m_messages, dt, frame, true);
        if (roadWarrior) {
            DrawCrosshair(frame, *roadWarrior);
        }
        m_pPainter->PopTransform();
    }
    // Comes last, so the map lies over the lines and the crosshair details.
    if (m_bFullMapShown) {
        DrawFullMap(frame);
    }
    m_pPainter->SetState(ox::kEngineStateZTestEnable, 1);
    m_pPainter->SetState(ox::kEngineStateZWriteEnable, 1);
    m_pPainter->EndOverlay(m_pCamera);
}

void CHud::DrawPanel(const SFrame& frame, const CCameraEntity& view, const CEntity* roadWarrior)
{
    const float w = frame.fWidth;
    const float h = frame.fHeight;
    const float left = w - kPanelWidth;
    const float top = h - kPanelHeight;
    // The order makes the layers: radar background, bars and icons lie under the panel picture,
    // and the needles go on top of it.
    DrawRadarBackground(frame);
    SHudEntity followed;
    // With no target, or one the neighbour does not know, the bars and radar icons are left out
    // while the panel and needles still appear.
    const bool known = view.pTarget && GetHudWorld().ReadEntity(*view.pTarget, &followed);
    if (known) {
        const float baseline = top + 117.0f;
        // Cut to whole pixels and drawn upward from the baseline: health 50 of 200 gives a bar of
        // 24 pixels.
        const float health = std::trunc(kBarHeight * Fraction(followed.fHealth, followed.fMaxHealth));
        Rectangle(left + 25.0f, baseline - health, left + 48.0f, baseline, Image(kHudImageRedBar));
        // Boost runs from 0 to 100, so 50 gives 48 of the 96 pixels.
        const float boost = std::trunc(followed.fBoost * 0.01f * kBarHeight);
        Rectangle(left + 56.0f, baseline - boost, left + 79.0f, baseline, Image(kHudImageBlueBar));
        DrawRadarIcons(frame, view.pTarget, followed);
    }
    Rectangle(left, top, w, h, Image(kHudImagePanel));
    DrawNeedles(frame);
    Rectangle(w - 105.0f, 5.0f, w - 5.0f, 105.0f, m_levelPictures[kObjectiveImage]);
    // Following a car other than the local player's shows no crosshair.
    if (roadWarrior == frame.scene.pLocalVehicle && ReadOption("showCrosshair")) {
        Rectangle(w / 2 - 32.0f, h / 2 - 32.0f, w / 2 + 32.0f, h / 2 + 32.0f, Image(kHudImageCrosshair));
    }
}

// newestFirst selects the event message layout: centred, with the newest line nearest the
// crosshair and older ones stacked above it. Otherwise lines start at the left edge and run down
// from the top, oldest first.
void CHud::DrawLines(std::vector<SHudLine>& lines, float dt, const SFrame& frame, bool newestFirst)
{
    const EHudFont font = newestFirst ? kHudFontObjectives : kHudFontText;
    const float height = Height(font);
    int row = 0;
    const auto draw = [&](SHudLine& line) {
        SHudColour colour = kWhite;
        if (line.fLife <= kFadeTime) {
            // Half a second left gives alpha 127.
            colour.a = static_cast<std::uint8_t>(std::trunc(line.fLife * 255.0f));
        }
        // Counted before use, so the first row is already one line height away from its starting
        // edge. Expired lines are not counted and leave no gap.
        ++row;
        if (newestFirst) {
            const float x = frame.fWidth / 2 - Width(font, line.strText, height) / 2;
            Text(font, line.strText, height, x, frame.fHeight / 2 + kMessagesAboveCentre + row * height, colour);
        } else {
            Text(font, line.strText, height, 0.0f, frame.fHeight - row * height, colour);
        }
        // Taken off after drawing, so a new line is seen at least once even when dt exceeds its
        // whole life.
        line.fLife -= dt;
    };
    if (newestFirst) {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->fLife > 0.0f) {
                draw(*it);
            }
        }
    } else {
        for (SHudLine& line : lines) {
            if (line.fLife > 0.0f) {
                draw(line);
            }
        }
    }
    // Removal waits until the loops are done, as erasing inside them would invalidate their
    // iterators.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const SHudLine& line) { return line.fLife <= 0.0f; }),
                lines.end());
}

void CHud::DrawCrosshair(const SFrame& frame, const CEntity& roadWarrior)
{
    const float w = frame.fWidth;
    const float h = frame.fHeight;
    if (m_crosshairTarget.bPresent && ReadOption("crosshairInfo")) {
        DrawTargetInfo(frame);
    }
    const float objectiveHeight = Height(kHudFontObjectives);
    // Right-aligned to end 112 pixels from the edge, clear of the objective picture, which starts
    // at 105.
    Text(kHudFontObjectives, m_level.strObjOne, objectiveHeight,
         w - 112.0f - Width(kHudFontObjectives, m_level.strObjOne, objectiveHeight), h - 60.0f + objectiveHeight,
         kGreen);
    Text(kHudFontObjectives, m_level.strObjTwo, objectiveHeight,
         w - 112.0f - Width(kHudFontObjectives, m_level.strObjTwo, objectiveHeight), h - 110.0f + objectiveHeight,
         kRed);
    SHudVehicle vehicle;
    // The result is not needed: a neighbour that leaves the reading alone yields the defaults,
    // which show 0 ammunition and no prompt.
    GetHudWorld().ReadVehicle(roadWarrior, &vehicle);
    Text(kHudFontDigits, std::to_string(vehicle.iAmmo), objectiveHeight, w - 206.0f, objectiveHeight + 135.0f, kWhite);
    const float iconHeight = Height(kHudFontIcons);
    // The type number is printed in the icon font, where its digit selects the weapon's symbol.
    Text(kHudFontIcons, std::to_string(vehicle.iWeaponType), iconHeight, w - 209.0f, 99.0f, kWhite);
    Text(kHudFontIcons, "9", iconHeight, w - 209.0f, kStarBaseline, kWhite);
    DrawActionPrompt(frame, vehicle);
    if (vehicle.bUsing && vehicle.bAtBuildingToRepair && vehicle.fRepairProgress > 0.0f) {
        DrawRepairProgress(frame, vehicle.fRepairProgress);
    }
}

void CHud::DrawTargetInfo(const SFrame& frame)
{
    // Around the current centre, so that the name and bar stay on the crosshair when the screen
    // changes size.
    const float cx = frame.fWidth / 2;
    const float cy = frame.fHeight / 2;
    const float height = Height(kHudFontText);
    const std::string& name = m_crosshairTarget.strName;
    Text(kHudFontText, name, height, cx - Width(kHudFontText, name, height) / 2, cy + 34.0f + height,
         SideColour(m_crosshairTarget.iSide));
    // A target that cannot be damaged gets its name without a bar.
    if (!m_crosshairTarget.bDamageable) {
        return;
    }
    const float left = cx - 23.0f;
    Rectangle(left, cy - 50.0f, cx + 22.0f, cy - 36.0f, Image(kHudImageDamageBarOutline));
    // The outline spans the same 45 pixels, from 23 left of the centre to 22 right. Health 50 of
    // 200 fills 11.25 of them.
    const float width = kTargetBarWidth * Fraction(m_crosshairTarget.fHealth, m_crosshairTarget.fMaxHealth);
    Rectangle(left, cy - 50.0f, left + width, cy - 36.0f, Image(kHudImageDamageBar));
}

void CHud::DrawActionPrompt(const SFrame& frame, const SHudVehicle& vehicle)
{
    ox::Texture* icon = nullptr;
    float offset = 0.0f;
    std::string suffix;
    // Repair wins when both flags are set, so there is one prompt at a time.
    if (vehicle.bAtBuildingToRepair) {
        icon = Image(kHudImageSpanner);
        offset = 36.0f;
        suffix = " to repair building";
    } else if (vehicle.bAtSpawnToEnter) {
        icon = Image(kHudImageEnterSpawn);
        offset = 48.0f;
        suffix = " to enter spawn";
    } else {
        return;
    }
    const std::string key = GetHudWorld().GetActionKeyName(kKeyActionEquipment);
    // A key named E gives "Press E to repair building". With no key bound the hint replaces the
    // whole sentence, suffix included, though the icon still shows which action is meant.
    const std::string text = key.empty() ? "Press ESC to bind a key to Repair/Use" : "Press " + key + suffix;
    const float cx = frame.fWidth / 2;
    const float cy = frame.fHeight / 2;
    Rectangle(cx - 32.0f, cy + offset, cx + 32.0f, cy + offset + 64.0f, icon);
    const float height = Height(kHudFontText);
    Text(kHudFontText, text, height, cx - Width(kHudFontText, text, height) / 2, cy - 64.0f + height, kWhite);
}

void CHud::DrawRepairProgress(const SFrame& frame, float progress)
{
    const float left = frame.fWidth / 2 - 103.0f;
    const float top = frame.fHeight / 2 + 54.0f;
    const float bottom = frame.fHeight / 2 + 69.0f;
    Rectangle(left, top, frame.fWidth / 2 + 99.0f, bottom, Image(kHudImageProgressBarOutline));
    // Progress is a percentage: 50 fills 101 of the outline's 202 pixels.
    Rectangle(left, top, left + kRepairBarWidth * progress * 0.01f, bottom, Image(kHudImageProgressBar));
}

}  // namespace gd
