// The HUD over the played sample level, read from the back buffer as the HUD leaves it, on a 1024 x 768
// window: the panel and its bars, the crosshair, the radar masked to its disc with a building's icon,
// and the level map with the player's symbol; and on an 800 x 600 and a 1280 x 1024 window the panel and
// crosshair in their places and the level map's symbols on the map picture's buildings.

#include "game/tests/display/hud_frame_watch.h"
#include "game/tests/display/played_level_fixture.h"
#include "platform/d3d9/tests/display/surface_pixels.h"
#include "skel/shell_draw_2d.h"
#include "world/spawn_point.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace gd {
namespace {

using d3d9::testing::ColourChannel;

using namespace test;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kKeyG = 34;
// The panel's corner and the radar's centre.
constexpr int kPanelLeft = kWidth - 300;
constexpr int kPanelTop = kHeight - 175;
constexpr float kRadarX = kWidth - 94.0f;
constexpr float kRadarY = kHeight - 105.0f;
constexpr float kRadarScale = 12.0f;
constexpr float kMapScale = 6.0f;
// The level map's picture reaches 128 of 768 pixels past the top and bottom edges; the world origin lies
// 767 of its 1024 pixels from its left and from its top.
constexpr float kMapOverhang = 128.0f / 768.0f;
constexpr float kMapOrigin = 767.0f / 1024.0f;

// Colours of the staged HUD images and level maps.
constexpr D3DCOLOR kRed = 0xDC2828;
constexpr D3DCOLOR kBlue = 0x326EF0;
constexpr D3DCOLOR kPanelRim = 0x96A0AA;
constexpr D3DCOLOR kLightSpawn = 0xD2E65A;
constexpr D3DCOLOR kPlayerArrow = 0x50FF50;
constexpr D3DCOLOR kMapGround = 0x3A522C;
constexpr D3DCOLOR kMapRoad = 0xAAA082;
constexpr D3DCOLOR kMapBuilding = 0xE63C28;
constexpr D3DCOLOR kMapOutside = 0x141814;

class PlayedHudPicture : public PlayedLevel {
protected:
    PlayedHudPicture() = default;
    PlayedHudPicture(int width, int height) : m_width(width), m_height(height) {}

    void SetUp() override
    {
        // The game ends the program on a window larger than the screen; the test fails saying so instead.
        SDL_DisplayMode desktop{};
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
        ASSERT_TRUE(desktop.w >= m_width && desktop.h >= m_height)
            << "the screen of " << desktop.w << " x " << desktop.h << " cannot hold the window of " << m_width << " x "
            << m_height;
        std::ofstream("scripts/UserConfig.lua")
            << "dofile(\"./scripts/DefaultConfig.lua\")\nSetElement(\"fullScreen\", false)\n"
               "SetElement(\"screenWidth\", "
            << m_width << ")\nSetElement(\"screenHeight\", " << m_height << ")\n";
        PlayedLevel::SetUp();
    }
    void TearDown() override
    {
        if (m_game.pWorld) {
            m_game.pWorld->hud.SetPainter(nullptr);
        }
        // The game shuts down, so that the program's next test can start the engine again.
        PlayedLevel::TearDown();
    }

    void ReadNextPicture()
    {
        m_game.pWorld->hud.SetPainter(&m_watch);
        m_watch.bReadPicture = true;
        Frames(1);
        m_watch.bReadPicture = false;
        ASSERT_EQ(m_watch.picture.width, static_cast<UINT>(m_width));
        ASSERT_EQ(m_watch.picture.pixels.size(), static_cast<std::size_t>(m_width) * m_height);
    }

    D3DCOLOR Pixel(int x, int y) const
    {
        return m_watch.picture.pixels[static_cast<std::size_t>(y) * m_width + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }
    bool Near(int x, int y, D3DCOLOR colour, int tolerance = 8) const
    {
        return d3d9::testing::ColourNear(Pixel(x, y), colour, tolerance);
    }
    // Pixels of the colour in the column between the rows, the lower excluded.
    int CountInColumn(int x, int top, int bottom, D3DCOLOR colour) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            count += Near(x, y, colour) ? 1 : 0;
        }
        return count;
    }
    // Of the pixels on a ring around the point, those of the colour, and how many were looked at.
    int CountOnRing(float x, float y, float radius, D3DCOLOR colour, int* looked, int tolerance = 8) const
    {
        int count = 0;
        *looked = 0;
        for (int step = 0; step < 32; ++step) {
            const float angle = static_cast<float>(step) * 6.2831853f / 32.0f;
            const int px = static_cast<int>(std::lround(x + radius * std::cos(angle)));
            const int py = static_cast<int>(std::lround(y + radius * std::sin(angle)));
            if (px >= 0 && px < m_width && py >= 0 && py < m_height) {
                ++*looked;
                count += Near(px, py, colour, tolerance) ? 1 : 0;
            }
        }
        return count;
    }
    bool IsMapColour(int x, int y) const
    {
        return Near(x, y, kMapGround, 12) || Near(x, y, kMapRoad, 12) || Near(x, y, kMapBuilding, 12) ||
               Near(x, y, kMapOutside, 12);
    }

    CHudFrameWatch m_watch;
    int m_width = kWidth;
    int m_height = kHeight;
};

struct SScreen {
    int width;
    int height;
};

class PlayedHudPictureOnScreens : public PlayedHudPicture, public ::testing::WithParamInterface<SScreen> {
protected:
    PlayedHudPictureOnScreens() : PlayedHudPicture(GetParam().width, GetParam().height) {}
};

// The icon colours of the staged buildings' radar textures, by texture name.
D3DCOLOR IconColour(const ox::Texture* texture)
{
    const std::string name = texture ? texture->name : "";
    if (name == "L_Spawn") {
        return kLightSpawn;
    }
    if (name == "mapbarrels") {
        return 0xE6A03C;
    }
    if (name == "M_Spawn") {
        return 0x5AAAE6;
    }
    if (name == "H_Spawn") {
        return 0xE65A5A;
    }
    return 0x6E6E6E;  // the factories' grey while not held
}

// The spawn point nearest the car, when its whole icon lies in the radar disc; else null.
const CSpawnPoint* BuildingInTheDisc(const std::vector<CSpawnPoint*>& spawns, const Vec3& car)
{
    const CSpawnPoint* nearest = nullptr;
    float best = 0.0f;
    for (const CSpawnPoint* spawn : spawns) {
        const float distance = spawn ? std::hypot(spawn->position.x - car.x, spawn->position.z - car.z) : 0.0f;
        if (distance < 40.0f * kRadarScale && (!nearest || distance < best)) {
            nearest = spawn;
            best = distance;
        }
    }
    return nearest;
}

TEST_F(PlayedHudPicture, ThePanelBarsCrosshairRadarAndLevelMapShowWhereTheirPlacesPutThem)
{
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    Frames(60);
    car->health = 0.5f * car->maxHealth;
    car->turboLevel = 75.0f;
    ReadNextPicture();

    // The panel's left rim, and nothing of it left of its corner.
    EXPECT_TRUE(Near(kPanelLeft + 1, kPanelTop + 150, kPanelRim)) << std::hex << Pixel(kPanelLeft + 1, kPanelTop + 150);
    EXPECT_FALSE(Near(kPanelLeft - 3, kPanelTop + 150, kPanelRim));
    // Bars of 96 x 0.5 and 96 x 0.75 pixels up from the same baseline.
    EXPECT_NEAR(CountInColumn(kPanelLeft + 36, kPanelTop + 21, kPanelTop + 117, kRed), 48, 1);
    EXPECT_TRUE(Near(kPanelLeft + 36, kPanelTop + 116, kRed));
    EXPECT_NEAR(CountInColumn(kPanelLeft + 67, kPanelTop + 21, kPanelTop + 117, kBlue), 72, 1);
    EXPECT_TRUE(Near(kPanelLeft + 67, kPanelTop + 116, kBlue));

    // The crosshair's ring and arms around the screen's centre.
    int looked = 0;
    EXPECT_GE(CountOnRing(kWidth / 2.0f, kHeight / 2.0f, 15.0f, 0xFFFFFF, &looked, 40), 16);
    EXPECT_GE(ColourChannel(Pixel(kWidth / 2, kHeight / 2 - 20), 16), 230);
    EXPECT_GE(ColourChannel(Pixel(kWidth / 2 + 20, kHeight / 2), 16), 230);

    // The radar map's colours fill the disc and stop at it: above the panel, where the turned map
    // picture would reach without its mask, the scene shows.
    int inside = 0;
    int insideLooked = 0;
    for (int y = static_cast<int>(kRadarY) - 55; y <= static_cast<int>(kRadarY) + 55; ++y) {
        for (int x = static_cast<int>(kRadarX) - 55; x <= static_cast<int>(kRadarX) + 55; ++x) {
            if (std::hypot(x - kRadarX, y - kRadarY) < 55.0f) {
                ++insideLooked;
                inside += IsMapColour(x, y) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(inside, insideLooked / 2) << inside << " of " << insideLooked;
    int above = 0;
    for (int y = kPanelTop - 60; y < kPanelTop; ++y) {
        for (int x = static_cast<int>(kRadarX) - 50; x <= static_cast<int>(kRadarX) + 50; ++x) {
            above += IsMapColour(x, y) ? 1 : 0;
        }
    }
    EXPECT_LT(above, 60 * 101 / 20) << above << " pixels of the map's colours above the panel";

    // A building's icon where its offset from the car, turned by the heading, puts it.
    const CSpawnPoint* building = BuildingInTheDisc(m_game.pWorld->spawnPoints, car->position);
    ASSERT_NE(building, nullptr) << "the car starts at its building";
    const CHud& hud = m_game.pWorld->hud;
    float dx = (building->position.x - hud.GetViewerX()) / kRadarScale;
    float dz = (building->position.z - hud.GetViewerZ()) / kRadarScale;
    RotateVector2D(&dx, &dz, hud.GetHeading());
    const D3DCOLOR icon = IconColour(building->GetIsActivated() ? building->capturedTexture : building->normalTexture);
    EXPECT_GE(CountOnRing(kRadarX - dx, kRadarY - dz, 9.0f, icon, &looked), 20)
        << "icon " << std::hex << icon << " around (" << std::dec << kRadarX - dx << ", " << kRadarY - dz << ")";

    // Holding the map key: the level map over the screen, the player's symbol at its place on it.
    m_keys.SetKey(kKeyG, true);
    Frames(2);
    ReadNextPicture();
    m_keys.SetKey(kKeyG, false);
    Frames(1);
    const float symbolX = kWidth - 257.0f - car->position.x / kMapScale;
    const float symbolY = kHeight - 129.0f - car->position.z / kMapScale;
    int arrow = 0;
    for (int y = static_cast<int>(symbolY) - 8; y <= static_cast<int>(symbolY) + 8; ++y) {
        for (int x = static_cast<int>(symbolX) - 8; x <= static_cast<int>(symbolX) + 8; ++x) {
            arrow += Near(x, y, kPlayerArrow, 12) ? 1 : 0;
        }
    }
    EXPECT_GT(arrow, 40) << "the player's arrow at (" << symbolX << ", " << symbolY << ")";
    int map = 0;
    for (int y = 0; y < kHeight; y += 16) {
        for (int x = 0; x < kWidth; x += 16) {
            map += IsMapColour(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(map, (kWidth / 16) * (kHeight / 16) * 3 / 4) << "the map covers the screen";
}

TEST_P(PlayedHudPictureOnScreens, ThePanelAndCrosshairKeepTheirPlacesAndTheMapsSymbolsSitOnTheMapsBuildings)
{
    const auto w = static_cast<float>(m_width);
    const auto h = static_cast<float>(m_height);
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    Frames(60);
    ReadNextPicture();
    // The panel anchored to the lower-right corner, the crosshair on the centre.
    EXPECT_TRUE(Near(m_width - 299, m_height - 25, kPanelRim)) << std::hex << Pixel(m_width - 299, m_height - 25);
    int looked = 0;
    EXPECT_GE(CountOnRing(w / 2.0f, h / 2.0f, 15.0f, 0xFFFFFF, &looked, 40), 16);

    // The level map stretched over the window: where its picture shows each building, the building's
    // symbol covers it, and the player's arrow is where its picture shows the car.
    m_keys.SetKey(kKeyG, true);
    Frames(2);
    ReadNextPicture();
    m_keys.SetKey(kKeyG, false);
    Frames(1);
    const float top = -kMapOverhang * h;
    const float pictureHeight = h * (1.0f + 2.0f * kMapOverhang);
    const auto onPicture = [&](const Vec3& p) {
        return std::pair<float, float>{(kMapOrigin - p.x / kMapScale / 1024.0f) * w,
                                       top + (kMapOrigin - p.z / kMapScale / 1024.0f) * pictureHeight};
    };
    const float size = std::min(w / 1024.0f, h / 768.0f);
    const CSpawnPoint* start = BuildingInTheDisc(m_game.pWorld->spawnPoints, car->position);
    int buildings = 0;
    for (const CSpawnPoint* spawn : m_game.pWorld->spawnPoints) {
        if (!spawn || spawn == start) {
            continue;
        }
        const std::pair<float, float> at = onPicture(spawn->position);
        const float x = at.first;
        const float y = at.second;
        const int covered = [&] {
            int count = 0;
            for (int step = 0; step < 16; ++step) {
                const float angle = static_cast<float>(step) * 6.2831853f / 16.0f;
                const int px = static_cast<int>(std::lround(x + 12.0f * size * std::cos(angle)));
                const int py = static_cast<int>(std::lround(y + 12.0f * size * std::sin(angle)));
                count += px >= 0 && px < m_width && py >= 0 && py < m_height && !IsMapColour(px, py) ? 1 : 0;
            }
            return count;
        }();
        EXPECT_GE(covered, 12) << "the symbol over the building at (" << x << ", " << y << ")";
        ++buildings;
    }
    EXPECT_GT(buildings, 2);
    const auto [arrowX, arrowY] = onPicture(car->position);
    int arrow = 0;
    for (int y = static_cast<int>(arrowY) - 8; y <= static_cast<int>(arrowY) + 8; ++y) {
        for (int x = static_cast<int>(arrowX) - 8; x <= static_cast<int>(arrowX) + 8; ++x) {
            arrow += Near(x, y, kPlayerArrow, 12) ? 1 : 0;
        }
    }
    EXPECT_GT(arrow, static_cast<int>(40.0f * size * size))
        << "the player's arrow at (" << arrowX << ", " << arrowY << ")";
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayedHudPictureOnScreens, ::testing::Values(SScreen{800, 600}, SScreen{1280, 1024}),
                         [](const ::testing::TestParamInfo<SScreen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace gd
