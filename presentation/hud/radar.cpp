#include "presentation/hud/hud.h"

#include "skel/shell_draw_2d.h"

#include <algorithm>
#include <cmath>

// The radar in the HUD's panel and the full level map: pictures of the level and symbols of what is
// on it, placed by the viewer's position and heading.
namespace gd {

namespace {

constexpr float kRadarScale = 12.0f;  // world units a radar pixel
constexpr float kMapScale = 6.0f;     // world units a map pixel on the map's design screen
constexpr float kMapDesignWidth = 1024.0f;
constexpr float kMapDesignHeight = 768.0f;
constexpr float kMapPictureOverhang = 128.0f;  // the picture's reach past the top and bottom edges
constexpr float kMapOriginFromRight = 257.0f;  // the world origin's place on the picture
constexpr float kMapOriginFromBottom = 129.0f;
constexpr float kRadarRange = 409600.0f;  // 640 units, squared
constexpr float kRadarPicture = 256.0f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Render-state values of the masked radar.
constexpr std::uintptr_t kCompareLess = 2;
constexpr std::uintptr_t kCompareGreater = 5;
constexpr std::uintptr_t kCompareAlways = 8;
constexpr std::uintptr_t kStencilIncrement = 7;

ox::Vector2 Turned(ox::Vector2 point, float angle)
{
    RotateVector2D(&point.x, &point.y, angle);
    return point;
}

// A square of that half side in quad order, not yet placed.
HudQuad Square(float half)
{
    return {ox::Vector2{-half, half}, {half, half}, {-half, -half}, {half, -half}};
}

float MapAngle(const SHudEntity& entity)
{
    return -std::atan2(entity.fForwardX, entity.fForwardZ);
}

bool InRadarRange(float dx, float dz)
{
    return dx * dx + dz * dz < kRadarRange;
}

// A unit vector where it has a length; the zero vector stays as it is.
void Normalise(float* x, float* z)
{
    const float length = std::sqrt(*x * *x + *z * *z);
    if (length > 0.0f) {
        *x /= length;
        *z /= length;
    }
}

ox::Texture* SpawnTexture(const SHudSpawnBlip& spawn)
{
    if (!spawn.bAlive) {
        return spawn.pDestroyed;
    }
    return spawn.bActivated ? spawn.pActivated : spawn.pNormal;
}

}  // namespace

void CHud::UpdateRadar(const CEntity& viewer)
{
    SHudEntity place;
    if (!GetHudWorld().ReadEntity(viewer, &place)) {
        return;
    }
    m_fViewerX = place.fX;
    m_fViewerZ = place.fZ;
    float fx = place.fForwardX;
    float fz = place.fForwardZ;
    Normalise(&fx, &fz);
    m_fHeading = std::atan2(fx, fz);
    SHudScene scene;
    GetHudWorld().ReadScene(&scene);
    // Without a Korvath there is no bearing to show: its needle and icon are left out.
    m_bKorvathKnown = scene.bHasKorvath;
    if (!m_bKorvathKnown) {
        m_fKorvathDistance = 0.0f;
        m_fKorvathBearing = 0.0f;
        return;
    }
    float dx = scene.korvath.fX - place.fX;
    float dz = scene.korvath.fZ - place.fZ;
    m_fKorvathDistance = dx * dx + dz * dz;
    Normalise(&dx, &dz);
    const float c = std::clamp(fz * dz + fx * dx, -1.0f, 1.0f);
    m_fKorvathBearing = c <= -1.0f ? kPi : c >= 1.0f ? 0.0f : std::acos(c);
    if (dz * fx - fz * dx < 0.0f) {
        m_fKorvathBearing = kTwoPi - m_fKorvathBearing;
    }
}

void CHud::DrawRadarBackground(const SFrame& frame)
{
    const float w = frame.fWidth;
    const float h = frame.fHeight;
    m_pPainter->SetState(ox::kEngineStateStencilEnable, 1);
    m_pPainter->SetState(ox::kEngineStateZWriteEnable, 0);
    m_pPainter->SetState(ox::kEngineStateStencilFunction, kCompareAlways);
    m_pPainter->SetState(ox::kEngineStateStencilPass, kStencilIncrement);
    m_pPainter->SetState(ox::kEngineStateSourceBlend, ox::kBlendZero);
    m_pPainter->SetState(ox::kEngineStateDestinationBlend, ox::kBlendOne);
    // Only the disc's opaque pixels mark the stencil, so the map shows inside the disc alone.
    m_pPainter->SetState(ox::kEngineStateAlphaReference, 0);
    m_pPainter->SetState(ox::kEngineStateAlphaTestFunction, kCompareGreater);
    Rectangle(w - 1024.0f, h - 768.0f, w, h, Image(kHudImageMask));
    m_pPainter->SetState(ox::kEngineStateAlphaTestFunction, kCompareAlways);
    m_pPainter->SetState(ox::kEngineStateStencilFunction, kCompareLess);
    m_pPainter->SetState(ox::kEngineStateSourceBlend, ox::kBlendSourceAlpha);
    m_pPainter->SetState(ox::kEngineStateDestinationBlend, ox::kBlendInverseSourceAlpha);
    Rectangle(w - 165.0f, h - 175.0f, w, h, Image(kHudImageMapBack));
    const ox::Vector2 centre{w - 94.0f, h - 105.0f};
    const float x = m_fViewerX / kRadarScale;
    const float z = m_fViewerZ / kRadarScale;
    HudQuad map{
        ox::Vector2{x - kRadarPicture, z}, {x, z}, {x - kRadarPicture, z - kRadarPicture}, {x, z - kRadarPicture}};
    for (ox::Vector2& corner : map) {
        corner = Turned(corner, m_fHeading);
        corner.x += centre.x;
        corner.y += centre.y;
    }
    Quad(map, m_levelPictures[kRadarMap]);
    m_pPainter->SetState(ox::kEngineStateStencilEnable, 0);
}

void CHud::DrawRadarIcons(const SFrame& frame, const CEntity* viewer, const SHudEntity& place)
{
    const ox::Vector2 centre{frame.fWidth - 94.0f, frame.fHeight - 105.0f};
    // A symbol of that half side turned by its own angle, at its place relative to the viewer.
    const auto symbol = [&](float half, float angle, bool turn, float x, float z, ox::Texture* texture) {
        const float dx = x - place.fX;
        const float dz = z - place.fZ;
        if (!InRadarRange(dx, dz)) {
            return;
        }
        const ox::Vector2 offset{dx / kRadarScale, dz / kRadarScale};
        HudQuad corners = Square(half);
        for (ox::Vector2& corner : corners) {
            if (turn) {
                const ox::Vector2 own = Turned(corner, angle);
                corner = Turned({own.x - offset.x, own.y - offset.y}, m_fHeading);
            } else {
                const ox::Vector2 moved = Turned(offset, m_fHeading);
                corner = {corner.x - moved.x, corner.y - moved.y};
            }
            corner.x += centre.x;
            corner.y += centre.y;
        }
        Quad(corners, texture);
    };
    const SHudScene& scene = frame.scene;
    for (const SHudSpawnBlip& spawn : scene.spawnPoints) {
        symbol(20.0f, 0.0f, false, spawn.fX, spawn.fZ, SpawnTexture(spawn));
    }
    if (scene.bHasKorvath) {
        symbol(15.0f, MapAngle(scene.korvath), true, scene.korvath.fX, scene.korvath.fZ, Image(kHudImageKorvath));
    }
    for (const SHudBlip& drone : scene.drones) {
        if (drone.place.bAlive) {
            symbol(4.5f, MapAngle(drone.place), true, drone.place.fX, drone.place.fZ, Image(kHudImageDrone));
        }
    }
    for (const SHudBlip& car : scene.roadWarriors) {
        if (car.place.bAlive && car.pEntity != viewer) {
            symbol(4.5f, MapAngle(car.place), true, car.place.fX, car.place.fZ,
                   Image(car.bPlayerDriven ? kHudImagePlayer : kHudImageAlly));
        }
    }
    for (const SHudBlip& tanker : scene.tankers) {
        if (tanker.place.bAlive) {
            symbol(4.5f, MapAngle(tanker.place), true, tanker.place.fX, tanker.place.fZ, Image(kHudImageNpc));
        }
    }
}

void CHud::DrawNeedles(const SFrame& frame)
{
    const ox::Vector2 centre{frame.fWidth - 94.0f, frame.fHeight - 105.0f};
    const auto needle = [&](float angle, ox::Texture* texture) {
        HudQuad corners{ox::Vector2{-14.0f, 83.0f}, {18.0f, 83.0f}, {-14.0f, -82.0f}, {18.0f, -82.0f}};
        for (ox::Vector2& corner : corners) {
            corner = Turned(corner, angle);
            corner.x += centre.x;
            corner.y += centre.y;
        }
        Quad(corners, texture);
    };
    if (m_bKorvathKnown && m_fKorvathDistance > kRadarRange) {
        needle(m_fKorvathBearing, Image(kHudImageKorvathArrow));
    }
    needle(m_fHeading, Image(kHudImageNorthArrow));
}

void CHud::DrawFullMap(const SFrame& frame)
{
    const float w = frame.fWidth;
    const float h = frame.fHeight;
    // The map is laid out on a 1024 x 768 screen and stretched with its picture to this one, so that
    // each symbol stays on the picture's place for it; the symbols keep their shape at the smaller scale.
    const float sx = w / kMapDesignWidth;
    const float sy = h / kMapDesignHeight;
    const float size = std::min(sx, sy);
    const float overhang = kMapPictureOverhang * sy;
    Quad({ox::Vector2{0.0f, h + overhang}, {w, h + overhang}, {0.0f, -overhang}, {w, -overhang}},
         m_levelPictures[kInGameMap]);
    const ox::Vector2 origin{w - kMapOriginFromRight * sx, h - kMapOriginFromBottom * sy};
    const auto symbol = [&](float half, const SHudEntity& entity, bool turn, ox::Texture* texture) {
        const float angle = MapAngle(entity);
        HudQuad corners = Square(half * size);
        for (ox::Vector2& corner : corners) {
            if (turn) {
                corner = Turned(corner, angle);
            }
            corner.x += origin.x - entity.fX / kMapScale * sx;
            corner.y += origin.y - entity.fZ / kMapScale * sy;
        }
        Quad(corners, texture);
    };
    const SHudScene& scene = frame.scene;
    for (const SHudSpawnBlip& spawn : scene.spawnPoints) {
        SHudEntity place;
        place.fX = spawn.fX;
        place.fZ = spawn.fZ;
        symbol(32.0f, place, false, SpawnTexture(spawn));
    }
    if (scene.bHasKorvath) {
        symbol(15.0f, scene.korvath, true, Image(kHudImageKorvath));
    }
    for (const SHudBlip& drone : scene.drones) {
        if (drone.place.bAlive) {
            symbol(4.0f, drone.place, true, Image(kHudImageDrone));
        }
    }
    for (const SHudBlip& car : scene.roadWarriors) {
        if (car.place.bAlive && (!scene.pLocalVehicle || car.pEntity != scene.pLocalVehicle)) {
            symbol(4.0f, car.place, true, Image(car.bPlayerDriven ? kHudImagePlayer : kHudImageAlly));
        }
    }
    for (const SHudBlip& tanker : scene.tankers) {
        if (tanker.place.bAlive) {
            symbol(4.0f, tanker.place, true, Image(kHudImageNpc));
        }
    }
    if (scene.pLocalVehicle) {
        symbol(8.0f, scene.localVehicle, true, Image(kHudImagePlayer));
    }
}

}  // namespace gd
