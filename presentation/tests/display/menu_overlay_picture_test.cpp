// What the menus draw over their animation, read back from the gl back end's back buffer with the fonts
// the content build stages: the server list's rows with the selected one highlighted, a name box cut to
// its width from the end or, while edited, from the front, the key names of the controls page, and the
// spawn screen's reinforcement count, and why the server ended the connection, on a 1024 x 768 and an
// 800 x 600 screen. The test menu draws nothing of its own, so every lit pixel is the overlays'.

#include "base/config_system.h"
#include "engine/d3d9/tests/display/gl_picture_fixture.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/world/tests/display/gl_world_engine.h"
#include "platform/d3d9/tests/display/surface_pixels.h"
#include "presentation/tests/menu_test_bench.h"
#include "presentation/ui/ui_entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gd::testing {

namespace {

using d3d9::testing::ColourChannel;

struct SScreenSize {
    int width;
    int height;
};

// A rectangle of window pixels from the top left.
struct SPixelBox {
    int left, top, right, bottom;
};

bool IsWhite(D3DCOLOR pixel)
{
    return ColourChannel(pixel, 16) > 150 && ColourChannel(pixel, 8) > 150 && ColourChannel(pixel, 0) > 150;
}

// The highlight brush's (194, 186, 50), however faint at a glyph's edge.
bool IsHighlight(D3DCOLOR pixel)
{
    return ColourChannel(pixel, 16) > 90 && ColourChannel(pixel, 8) > 80 &&
           ColourChannel(pixel, 0) * 2 < ColourChannel(pixel, 8);
}

bool IsLit(D3DCOLOR pixel)
{
    return (pixel & 0xFFFFFF) != 0;
}

class MenuOverlayPicture : public ox::testing::GlPictureTest, public ::testing::WithParamInterface<SScreenSize> {
protected:
    MenuOverlayPicture() : GlPictureTest(GetParam().width, GetParam().height, "MenuOverlayPicture") {}

    bool OpenEngine(HWND window) override { return ox::testing::OpenEngineWithWorldPlugin(window); }

    void SetUp() override
    {
        GlPictureTest::SetUp();
        ASSERT_TRUE(m_bench.Open(GetParam().width, GetParam().height));
        ASSERT_TRUE(m_bench.CopyFonts(SKARNHOLM_STAGE_DIR)) << "the staged fonts";
        // The fonts' glyphs are pictures.
        ASSERT_TRUE(ox::ImageRegisterFileReaders());
        ASSERT_TRUE(m_menus.Init());
    }

    void TearDown() override
    {
        m_menus.Release();
        m_bench.Close();
        GlPictureTest::TearDown();
    }

    void Label(EMenuLabel label) { m_menus.OnMenuLabel(m_menus.MessageLabel(label)); }

    // The menus' frame as presented.
    std::vector<D3DCOLOR> Draw()
    {
        m_menus.UpdateMenu(1.0f / 60.0f);
        m_menus.Draw(1.0f / 60.0f);
        return ReadBackBuffer();
    }

    float W() const { return static_cast<float>(GetParam().width); }
    float H() const { return static_cast<float>(GetParam().height); }

    template <typename Test> int Count(const std::vector<D3DCOLOR>& frame, const SPixelBox& box, Test test) const
    {
        int count = 0;
        for (int y = std::max(box.top, 0); y < std::min(box.bottom, GetParam().height); ++y) {
            for (int x = std::max(box.left, 0); x < std::min(box.right, GetParam().width); ++x) {
                count += test(Pixel(frame, x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    // The leftmost and rightmost lit columns within the box; -1 when nothing is lit.
    std::pair<int, int> LitColumns(const std::vector<D3DCOLOR>& frame, const SPixelBox& box) const
    {
        std::pair<int, int> columns{-1, -1};
        for (int x = std::max(box.left, 0); x < std::min(box.right, GetParam().width); ++x) {
            if (Count(frame, SPixelBox{x, box.top, x + 1, box.bottom}, &IsLit) > 0) {
                columns.first = columns.first < 0 ? x : columns.first;
                columns.second = x;
            }
        }
        return columns;
    }

    // The band of a text line whose baseline is y pixels above the bottom, in the font's height.
    SPixelBox Line(float left, float right, float baseline, float height) const
    {
        const int bottom = static_cast<int>(H() - baseline) + 3;
        return SPixelBox{static_cast<int>(left), bottom - static_cast<int>(height) - 3, static_cast<int>(right),
                         bottom};
    }

    CUIEntity m_menus;
    CMenuTestBench m_bench;
};

TEST_P(MenuOverlayPicture, TheServerListShowsARowPerServerAndHighlightsTheClickedOne)
{
    m_bench.multiplayer.hasClient = true;
    for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
        SMenuServer server;
        server.strKey = name;
        server.strName = name;
        server.strMap = "VALLEY";
        server.strType = "CTF";
        server.iPlayers = 3;
        server.iMaxPlayers = 16;
        server.iPing = 120;
        m_bench.multiplayer.servers.push_back(server);
    }
    Label(kLabelMultiplayerPageOn);
    const float rowHeight = 16.0f;  // "Pakenham16"
    const float firstBaseline = 0.66796875f * H() - rowHeight;
    // A click in the second row, window pixels from the top.
    m_menus.fClick[0] = 0.2f * W();
    m_menus.fClick[1] = H() - (0.66796875f * H() - 1.5f * rowHeight);
    const std::vector<D3DCOLOR> frame = Draw();
    EXPECT_EQ(m_menus.strSelectedServer, "BRAVO");
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const SPixelBox line = Line(0.072265625f * W(), 0.7763671875f * W(), firstBaseline - row * rowHeight, 14.0f);
        const int white = Count(frame, line, &IsWhite);
        const int highlight = Count(frame, line, &IsHighlight);
        if (row == 1) {
            EXPECT_GT(highlight, 40);
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_GT(white, 40);
            EXPECT_EQ(highlight, 0);
        }
        // The name column starts at the list's left edge; the ping ends at its right-aligned column.
        const std::pair<int, int> name =
            LitColumns(frame, SPixelBox{line.left, line.top, static_cast<int>(0.25390625f * W()), line.bottom});
        EXPECT_NEAR(name.first, 0.072265625f * W(), 3.0f);
        const std::pair<int, int> ping = LitColumns(
            frame, SPixelBox{static_cast<int>(0.56f * W()), line.top, static_cast<int>(0.64f * W()), line.bottom});
        EXPECT_NEAR(ping.second, 0.6083984375f * W(), 3.0f);
    }
    EXPECT_EQ(Count(frame, Line(0.0f, W(), firstBaseline - 3 * rowHeight, 14.0f), &IsLit), 0) << "three rows only";
}

TEST_P(MenuOverlayPicture, ANameBoxIsCutToItsWidthFromTheEndOrWhileEditedFromTheFront)
{
    m_bench.multiplayer.playerName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
    Label(kLabelPlayerSettingsPageOn);
    const float left = 0.2734375f * W();
    const float width = 0.1123046875f * W();
    const SPixelBox row{0, static_cast<int>(H() - 0.6653646f * H()) - 12, static_cast<int>(W()),
                        static_cast<int>(H() - 0.6653646f * H()) + 12};
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "edited" : "shown");
        m_menus.bTextEditing = editing;
        const std::vector<D3DCOLOR> frame = Draw();
        const std::pair<int, int> lit = LitColumns(frame, row);
        EXPECT_GE(lit.first, static_cast<int>(left) - 1);
        EXPECT_LE(lit.second, static_cast<int>(left + width) + 1) << "no wider than the box";
        EXPECT_GT(lit.second, static_cast<int>(left + width) - 20) << "filled to its width";
        EXPECT_GT(Count(frame, row, editing ? &IsHighlight : &IsWhite), 100);
        EXPECT_EQ(Count(frame, row, editing ? &IsWhite : &IsHighlight), 0);
    }
}

TEST_P(MenuOverlayPicture, TheControlsPageNamesEachActionsKeyCentredOnItsColumn)
{
    CConfigSystem& config = *GetConfigSystem();
    config.SetDefaultBindings();
    for (std::int32_t action = kKeyActionForward; action <= kKeyActionObjective; ++action) {
        const int key = config.FindKeyForAction(static_cast<EKeyAction>(action));
        if (key >= 0) {
            m_bench.input.keyNames[key] = "WWWW";
        }
    }
    config.UnbindAction(kKeyActionTurbo);
    Label(kLabelConfigOn);
    Label(kLabelFireBoxButton);
    const std::vector<D3DCOLOR> frame = Draw();
    for (std::int32_t action = kKeyActionForward; action <= kKeyActionObjective; ++action) {
        SCOPED_TRACE("action " + std::to_string(action));
        const bool first = action <= 8;
        const float centre = (first ? 0.333984375f : 0.744140625f) * W();
        const float baseline =
            0.6373698f * H() - static_cast<float>(first ? action - 1 : action - 9) * 0.0390625f * H();
        const SPixelBox line = Line(centre - 0.15f * W(), centre + 0.15f * W(), baseline, 14.0f);
        const std::pair<int, int> lit = LitColumns(frame, line);
        ASSERT_GE(lit.first, 0);
        EXPECT_NEAR((lit.first + lit.second) / 2.0f, centre, 3.0f) << "centred";
        const int highlight = Count(frame, line, &IsHighlight);
        EXPECT_EQ(highlight > 0, action == kKeyActionFire) << "the captured action alone is highlighted";
    }
    // The unbound turbo reads "Undefined", not the bound actions' "WWWW".
    const auto widthOf = [&](std::int32_t action) {
        const float baseline = 0.6373698f * H() - static_cast<float>(action - 1) * 0.0390625f * H();
        const float centre = 0.333984375f * W();
        const std::pair<int, int> lit =
            LitColumns(frame, Line(centre - 0.15f * W(), centre + 0.15f * W(), baseline, 14.0f));
        return lit.second - lit.first;
    };
    EXPECT_NE(widthOf(kKeyActionTurbo), widthOf(kKeyActionForward));
}

TEST_P(MenuOverlayPicture, TheReinforcementCountSitsOnTheScreenAtItsPlace)
{
    m_bench.world.level.iReinforcePoints = 20;
    m_bench.world.level.iReinforcementLimit = 20;
    m_menus.OpenSpawnMenu();
    const std::vector<D3DCOLOR> frame = [&] {
        Draw();
        return Draw();
    }();
    ASSERT_EQ(m_menus.iPage, kPageVehicleSelection);
    // "20/20" from (855, 643) on a 1024 x 768 screen, y upwards.
    const SPixelBox count = Line(0.8349609375f * W() - 2.0f, W(), 0.8372396f * H(), 24.0f);
    const std::pair<int, int> lit = LitColumns(frame, count);
    EXPECT_NEAR(lit.first, 0.8349609375f * W(), 3.0f);
    EXPECT_LT(lit.second, W() - 1.0f) << "all of it inside the window";
    EXPECT_GT(Count(frame, count, &IsWhite), 20);
}

// The server ended the connection while the player joined, and said why: the reason sits over the notice
// where the end text sits, until the notice's button goes back to the main menu.
TEST_P(MenuOverlayPicture, WhyTheServerEndedTheConnectionShowsOverItsNotice)
{
    m_menus.ShowJoining();
    m_menus.OnServerDisconnected("The level took longer than the server's 120 s to load.");
    const std::vector<D3DCOLOR> frame = [&] {
        Draw();
        return Draw();
    }();
    float x = 0.0f;
    float baseline = 0.0f;
    m_menus.EndTextPosition(&x, &baseline);
    const SPixelBox line = Line(0.0f, W(), baseline, 24.0f);
    EXPECT_GT(Count(frame, line, &IsWhite), 100);
    const std::pair<int, int> lit = LitColumns(frame, line);
    EXPECT_NEAR((lit.first + lit.second) * 0.5f, x, 3.0f) << "centred";

    Label(kLabelNextMain);
    EXPECT_EQ(Count(Draw(), line, &IsLit), 0) << "gone with the notice";
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuOverlayPicture, ::testing::Values(SScreenSize{1024, 768}, SScreenSize{800, 600}),
                         [](const ::testing::TestParamInfo<SScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

}  // namespace gd::testing
