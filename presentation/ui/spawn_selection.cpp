/*
 * Runs the vehicle selection page: choosing a class, waiting out its preparation time, picking a
 * spawn point on the map and placing the player. DrawSpawnSelection drives it once a frame,
 * drawing the map and advancing the time. The map leaves behind the rectangles of its icons, and
 * the next frame tests the cursor and the click against them. The class buttons change
 * iSelectedClass and then go through EndClassChange, which decides whether the wait starts again.
 */
#include "base/vehicle_class.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/textures/texture_manager.h"
#include "presentation/ui/menu_drawing.h"
#include "presentation/ui/menu_neighbours.h"
#include "presentation/ui/ui_entity.h"

#include <cmath>
#include <cstdio>

namespace gd {

namespace {

// The length of the level's side in world units, which the map picture spans from edge to edge.
constexpr float kLevelSide = 3072.0f;
// The map icons' sizes on a screen 1024 wide; they keep their size against the map on any other, so that
// on a smaller screen the icons of buildings apart on the map stay apart.
constexpr float kIconScreenWidth = 1024.0f;
constexpr float kSpawnHalfSize = 32.0f;
constexpr float kHoveredHalfSize = 42.0f;
constexpr float kKorvathHalfSize = 15.0f;
// A frame of this many seconds or longer adds nothing to the preparation time, so a long stall
// does not count as waiting.
constexpr float kLongestStep = 1.0f;
// The reinforcement count's place, as fractions of the screen (855, 643 on a 1024 x 768 one).
constexpr float kCountX = 0.8349609375f;
constexpr float kCountY = 0.8372396f;

// Indexed by spawn type 0, 1 and 2, so the order matters.
const EMenuTexture kSelectedIcons[] = {kTextureLightSpawnSelected, kTextureMediumSpawnSelected,
                                       kTextureHeavySpawnSelected};

// A point exactly on an edge is outside. The top is the smaller y, as screen y grows downwards
// here.
bool Inside(const SSpawnRectangle& r, const float* point)
{
    return point[0] > r.fLeft && point[0] < r.fRight && point[1] > r.fTop && point[1] < r.fBottom;
}

}  // namespace

void CUIEntity::OnSelectionPageOn()
{
    CMenuWorld& world = *GetMenuNeighbours().pWorld;
    const SMenuLevel level = world.GetLevel();
    iPage = kPageVehicleSelection;
    // The class left from an earlier visit may no longer fit the level, so the page falls back to
    // light.
    if (!world.IsClassAllowed(iSelectedClass) || level.iReinforcePoints <= 1) {
        iSelectedClass = kVehicleClassLight;
    }
    SetObjectLook(kObjectSelectedVehicle, iSelectedClass);
    fPrepTime = world.GetPrepTime(iSelectedClass);
    bPrepCounting = true;
    bPrepReady = false;
    // Lets DrawSpawnSelection draw the map; OpenSpawnMenu holds it off until the animation has
    // reached this page.
    bPendingSpawn = true;
    // Taken just while it is still zero, so opening the page again keeps the value.
    if (fElapsedPrepCap == 0.0f) {
        fElapsedPrepCap = level.fPreptimeHV;
    }
}

void CUIEntity::OnSelectionPageOff()
{
    iPage = kPageNone;
    bPendingSpawn = false;
    SetObjectLook(kObjectSpawnButton, 0);
}

// Goes up to the next class that can be spawned, skipping those that cannot, and wraps to light
// from heavy or when nothing higher is left. From light, with medium not spawnable but heavy
// spawnable, it goes to heavy. Without reinforcement points the class stays as it is.
void CUIEntity::NextVehicleClass()
{
    CMenuWorld& world = *GetMenuNeighbours().pWorld;
    if (world.GetLevel().iReinforcePoints < 1) {
        return;
    }
    std::int32_t next = kVehicleClassLight;
    for (std::int32_t c = iSelectedClass + 1; iSelectedClass != kVehicleClassHeavy && c <= kVehicleClassHeavy; ++c) {
        if (world.IsClassSpawnable(c)) {
            next = c;
            break;
        }
    }
    iSelectedClass = next;
    EndClassChange();
}

void CUIEntity::PreviousVehicleClass()
{
    CMenuWorld& world = *GetMenuNeighbours().pWorld;
    std::int32_t previous = kVehicleClassLight;
    if (iSelectedClass > kVehicleClassLight) {
        for (std::int32_t c = iSelectedClass - 1; c > kVehicleClassLight; --c) {
            if (world.IsClassAllowed(c)) {
                previous = c;
                break;
            }
        }
    } else {
        // From light it wraps round to the top, trying heavy first and then medium; if neither can
        // be spawned, light stays.
        for (std::int32_t c = kVehicleClassHeavy; c > kVehicleClassLight; --c) {
            if (world.IsClassSpawnable(c)) {
                previous = c;
                break;
            }
        }
    }
    iSelectedClass = previous;
    EndClassChange();
}

// The time already waited is kept and measured against the new class. With 6 seconds elapsed, a
// cap of 20 and a change from a class needing 5 to one needing 10, the ready state is taken back
// and the bar goes on from 0.6. Once the elapsed time has reached the cap, a ready class stays
// ready through the change.
void CUIEntity::EndClassChange()
{
    fPrepTime = GetMenuNeighbours().pWorld->GetPrepTime(iSelectedClass);
    if (fElapsedPrepTime < fElapsedPrepCap) {
        bPrepCounting = true;
        if (bPrepReady) {
            // Cleared together with the button's step, so a second change during the same wait
            // does not step the button back again.
            bPrepReady = false;
            StepObjectBack(kObjectSpawnButton);
        }
    }
    SetObjectLook(kObjectSelectedVehicle, iSelectedClass);
}

void CUIEntity::MostNeededVehicleClass()
{
    CMenuWorld& world = *GetMenuNeighbours().pWorld;
    const std::int32_t offered = world.ChooseSpawnVehicleClass();
    iSelectedClass = offered == kVehicleClassMedium || offered == kVehicleClassHeavy ? offered : kVehicleClassLight;
    // As the arrows do: a class whose preparation is not yet over is not ready, whatever was.
    EndClassChange();
}

void CUIEntity::CancelSelection()
{
    // Before the first spawn there is no game to return to, so cancelling leads to the in-game
    // menu.
    if (!bGameBegun) {
        OpenInGameMenu();
        return;
    }
    iPendingFrame = FrameLabel(kFrameSelectionOff);
    GotoFrame(iPendingFrame);
    CloseMenu();
    SMenuNeighbours& neighbours = GetMenuNeighbours();
    // A vehicle still waiting to be spawned gets no placement here; the player is told how to come
    // back, and the next key opens the menu.
    if (neighbours.pWorld->IsLocalVehicleAwaitingSpawn()) {
        neighbours.pWorld->AddHudMessage("Press any key to enter the spawn menu");
        neighbours.pInput->SetWaitSpawnKey(true);
        return;
    }
    Vec3 position;
    if (SpawnPointPosition(iSelectedSpawn, &position)) {
        // Uses the class of the last successful spawn, so one merely looked at on the page before
        // cancelling is not taken.
        neighbours.pWorld->SpawnPlayer(iLastSpawnedClass, position);
    }
}

bool CUIEntity::SpawnPointPosition(std::int32_t index, Vec3* position) const
{
    const std::vector<SMenuSpawnPoint> points = GetMenuNeighbours().pWorld->GetSpawnPoints();
    // An index left from a larger level falls back to the first point; no point, no position.
    if (index < 0 || index >= static_cast<std::int32_t>(points.size())) {
        index = 0;
    }
    // Has to come before the access below, since index 0 is not valid in an empty list. The
    // caller's position is left untouched.
    if (points.empty()) {
        return false;
    }
    *position = points[index].vPosition;
    return true;
}

void CUIEntity::SpawnAtSelectedPoint()
{
    if (iSelectedSpawn == -1) {
        iSelectedSpawn = 0;
    }
    CMenuWorld& world = *GetMenuNeighbours().pWorld;
    Vec3 position;
    // The order matters: SpawnPlayer acts on the world, so it is reached only with a position
    // found and the local vehicle dead.
    if (SpawnPointPosition(iSelectedSpawn, &position) && world.GetLocalVehicle() == kLocalVehicleDead &&
        world.SpawnPlayer(iSelectedClass, position)) {
        iLastSpawnedClass = iSelectedClass;
        world.ClearHudMessages();
        // The scripts' start runs once, on the first spawn that succeeds.
        if (!bGameBegun) {
            bGameBegun = true;
            world.BeginGame();
        }
    }
    // The button goes back whether or not the spawn succeeded.
    StepObjectBack(kObjectSpawnButton);
}

void CUIEntity::CloseSelection()
{
    OnSelectionPageOff();
}

void CUIEntity::DrawSpawnSelection(float dt)
{
    if (bPendingSpawn) {
        DrawSpawnMap();
    }
    // The last step may carry the time a little past the cap, after which it stands still.
    if (fElapsedPrepTime < fElapsedPrepCap && dt < kLongestStep) {
        fElapsedPrepTime += dt;
    }
    // A ready class keeps its bar full: an empty box would tell the player to go on waiting.
    if (!bPrepCounting) {
        if (bPrepReady) {
            DrawPreparationBar(1.0f);
        }
        return;
    }
    // A class with no preparation time is ready at once.
    float fraction = fPrepTime > 0.0f ? fElapsedPrepTime / fPrepTime : 1.0f;
    // With 3 of 12 seconds elapsed the bar is a quarter full. On reaching 1 the counting flag is
    // dropped, so the button's look is set once and later frames take the branch above.
    if (fraction >= 1.0f) {
        fraction = 1.0f;
        bPrepCounting = false;
        bPrepReady = true;
        SetObjectLook(kObjectSpawnButton, 1);
    }
    DrawPreparationBar(fraction);
}

void CUIEntity::DrawPreparationBar(float fraction)
{
    const auto w = static_cast<float>(m_iScreenWidth);
    const auto h = static_cast<float>(m_iScreenHeight);
    const float left = 0.7421875f * w;
    // Just the right edge moves: on a screen 1024 wide the bar starts at 760 and is 199 wide when
    // full.
    DrawMenuQuad(m_pCamera ? m_pCamera->pCamera : nullptr, left, 0.7864583f * h, left + 0.1943359375f * w * fraction,
                 0.8307292f * h, m_pTextures[kTextureSpawnBar]);
}

void CUIEntity::PickSpawnPoint()
{
    bool hovering = false;
    for (const SSpawnRectangle& r : spawnRectangles) {
        // A point not activated can be hovered but not chosen. The loop does not stop at a hit, so
        // where icons overlap the later one wins, which is also the one drawn on top.
        if (Inside(r, fClick) && r.bEnabled) {
            iSelectedSpawn = r.iIndex;
        }
        if (Inside(r, fCursor)) {
            iHoveredSpawn = r.iIndex;
            hovering = true;
        }
    }
    if (!hovering) {
        iHoveredSpawn = -1;
    }
    // The click is used up here; otherwise it would choose the same point again on each frame.
    fClick[0] = fClick[1] = 0.0f;
    fPress[0] = fPress[1] = 0.0f;
}

void CUIEntity::DrawSpawnMap()
{
    // Runs before the rectangles are rebuilt below, so it tests what the player saw on the last
    // frame, and the new choice shows at once.
    PickSpawnPoint();
    CMenuWorld& world = *GetMenuNeighbours().pWorld;
    ox::Camera* camera = m_pCamera ? m_pCamera->pCamera : nullptr;
    const auto w = static_cast<float>(m_iScreenWidth);
    const auto h = static_cast<float>(m_iScreenHeight);
    const SMenuLevel level = world.GetLevel();
    const float mapLeft = 0.716796875f * w;
    const float mapRight = 0.9453125f * w;
    const float mapBottom = 0.61328125f * h;
    // One scale for both axes. On a 1024 x 768 screen the map is 234 wide, so a point at x 1536, z
    // 1536 lies 117 left of the right edge and 117 above the bottom: 851, 354.
    const float scale = (mapRight - mapLeft) / kLevelSide;
    const float iconScale = w / kIconScreenWidth;
    if (!level.strSelectionMap.empty()) {
        DrawMenuQuad(camera, mapLeft, 0.30989584f * h, mapRight, mapBottom,
                     GetTextureManager().GetTexture(level.strSelectionMap));
    }
    // World x grows to the left and z upwards from the map's lower right corner.
    auto onMap = [&](const Vec3& p, float* x, float* y) {
        *x = mapRight - p.x * scale;
        *y = mapBottom - p.z * scale;
    };

    Vec3 tank;
    Vec3 forward;
    // Drawn before the spawn points, so their icons lie over the tank.
    if (world.GetKorvath(&tank, &forward)) {
        float x = 0.0f;
        float y = 0.0f;
        onMap(tank, &x, &y);
        const float half = kKorvathHalfSize * iconScale;
        DrawMenuQuad(camera, x - half, y - half, x + half, y + half, m_pTextures[kTextureKorvath],
                     -std::atan2(forward.x, forward.z));
    }

    const std::vector<SMenuSpawnPoint> points = world.GetSpawnPoints();
    const auto count = static_cast<std::int32_t>(points.size());
    // The range is tested before the list is indexed. With no points the selection still becomes
    // 0, but the loop below does not run.
    if (iSelectedSpawn < 0 || iSelectedSpawn >= count || !points[iSelectedSpawn].bActivated) {
        iSelectedSpawn = 0;
    }
    spawnRectangles.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        const SMenuSpawnPoint& point = points[i];
        float x = 0.0f;
        float y = 0.0f;
        onMap(point.vPosition, &x, &y);
        const float half = (i == iHoveredSpawn ? kHoveredHalfSize : kSpawnHalfSize) * iconScale;
        ox::Texture* icon = point.pIcon;
        // The type is checked against the size of kSelectedIcons; a point of another type keeps
        // its own icon when selected.
        if (i == iSelectedSpawn && point.iSpawnType >= 0 && point.iSpawnType < 3) {
            icon = m_pTextures[kSelectedIcons[point.iSpawnType]];
        }
        DrawMenuQuad(camera, x - half, y - half, x + half, y + half, icon);
        // Type 3 is shown on the map but gets no rectangle, so it can be neither hovered nor
        // chosen.
        if (point.iSpawnType != 3) {
            spawnRectangles.push_back({x - half, y - half, x + half, y + half, i, point.bActivated});
        }
    }

    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", level.iReinforcePoints, level.iReinforcementLimit);
    ShowMenuText(m_pCountFont, text, kCountX * w, kCountY * h, m_pWhiteBrush);
    std::snprintf(text, sizeof text, "%d", world.GetReinforcementCost(iSelectedClass));
    ShowMenuText(m_pSmallFont, text, 0.5341796875f * w, 0.69921875f * h, m_pWhiteBrush);
}

}  // namespace gd
