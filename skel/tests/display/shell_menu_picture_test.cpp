/*
 * Renders the debug menu and its help page through the gl back end and compares glyph cells and
 * background pixels with expected colours. The tests open the menu first, then render it between
 * the begin and the end of the camera's update, and read the back buffer before that end, so that
 * the frame holds the menu's drawing alone. The menu's state outlives a test object, which is why
 * the teardown closes it.
 */
#include "engine/core/engine_instance.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/toolkits/charset.h"
#include "engine/toolkits/tests/charset_text_cells.h"
#include "skel/shell_menu.h"
#include "skel/tests/display/gl_shell_fixture.h"

#include <string>

namespace {

using shell_testing::ColourNear;

constexpr ox::ColorRGBA kBlack = {0, 0, 0, 255};

// Answering query 1 with 0 is what makes the entry dim.
int Disabled(int query)
{
    return query == 1 ? 0 : 1;
}

class MenuPicture : public shell_testing::GlShellTest {
protected:
    void TearDown() override
    {
        // Closed first, while the engine and the camera still exist.
        ShellMenuClose();
        GlShellTest::TearDown();
    }

    // Every pixel of the character's cell at (x, y): lit pixels of its glyph in one colour, the others
    // in another.
    void ExpectCharacter(const std::vector<D3DCOLOR>& frame, char character, int x, int y, D3DCOLOR lit,
                         D3DCOLOR unlit) const
    {
        // The callback hands over pixels by position with the top byte masked off, so the expected
        // colours are given without alpha.
        ox::test::ExpectCharsetText(std::string(1, character), x, y, lit, unlit,
                                    [this, &frame](int px, int py) { return Pixel(frame, px, py); });
    }
};

TEST_F(MenuPicture, TheSelectedEntryIsABarAndDisabledEntriesAreDim)
{
    std::int32_t values[3] = {};
    // Nothing moves the selection later, so the entry added first is expected to be the selected
    // one.
    ASSERT_EQ(ShellMenuAddToggle("Selected", &values[0], nullptr), 1);
    ASSERT_EQ(ShellMenuAddToggle("Disabled", &values[1], &Disabled), 1);
    ASSERT_EQ(ShellMenuAddToggle("Normal", &values[2], nullptr), 1);
    ASSERT_EQ(ShellMenuOpen(true, nullptr, nullptr), 1);

    BeginFrame(kBlack);
    ASSERT_EQ(ShellMenuRender(m_camera, nullptr), 1);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    ox::CameraEndUpdate(m_camera);

    // The colours of the default foreground (0, 255, 255), its bar (0.5 blend) and its dim (0.2 blend).
    constexpr D3DCOLOR kForeground = 0x00FFFF;
    constexpr D3DCOLOR kBar = 0x3D9898;
    constexpr D3DCOLOR kDim = 0x245B5B;
    constexpr D3DCOLOR kClear = 0x000000;
    // Rows from the third text row, 14 pixels each, one character (8 pixels) in; the leading blank.
    ExpectCharacter(frame, ' ', 8, 28, kBar, kBar);
    // The rows start at y = 2 × 14 = 28, then 42 and 56; the names start at x = 2 × 8 = 16.
    ExpectCharacter(frame, 'S', 16, 28, kForeground, kBar);
    ExpectCharacter(frame, ' ', 8, 42, kClear, kClear);
    ExpectCharacter(frame, 'D', 16, 42, kDim, kClear);
    ExpectCharacter(frame, 'N', 16, 56, kForeground, kClear);
    EXPECT_TRUE(ColourNear(Pixel(frame, 4, 30), kClear)) << "left of the bar";
    // "Selected" has eight characters from x = 16 and ends at 80, so x = 100 is past the text, and
    // y = 34 is within the row from 28 to 41.
    EXPECT_TRUE(ColourNear(Pixel(frame, 100, 34), kBar)) << "the bar runs on through the blanks";
}

TEST_F(MenuPicture, TheHelpPageFillsTheFrameAndPutsTheStatesBack)
{
    const SShellColour white = {255, 255, 255, 255};
    // The alpha of 0 must not make the page transparent: 200, 40, 40 is expected in full as
    // 0xC82828.
    const SShellColour background = {200, 40, 40, 0};
    ASSERT_EQ(ShellMenuOpen(true, &white, &background), 1);
    ShellMenuSetState(kShellMenuHelp);
    // Serves only as a texture state that is not null, to see whether the page puts it back.
    ox::Raster* texture = ox::RasterCreate(4, 4, 32, ox::kRasterTypeTexture);
    ASSERT_NE(texture, nullptr);

    BeginFrame(kBlack);
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    // Set after the update has begun and directly before the page is rendered, then read again
    // afterwards: a state the page changes and leaves behind shows as a difference.
    const struct {
        std::int32_t state;
        std::uintptr_t value;
    } kept[] = {
        {ox::kEngineStateZTestEnable, 1},
        {ox::kEngineStateZWriteEnable, 0},
        {ox::kEngineStateTextureRaster, reinterpret_cast<std::uintptr_t>(texture)},
        {ox::kEngineStateCullMode, 2},
        {ox::kEngineStateVertexAlphaEnable, 1},
    };
    for (const auto& state : kept) {
        ASSERT_EQ(device.setRenderState(state.state, reinterpret_cast<void*>(state.value)), 1) << state.state;
    }
    ASSERT_EQ(ShellMenuRender(m_camera, nullptr), 1);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    ox::CameraEndUpdate(m_camera);

    constexpr D3DCOLOR kBackground = 0xC82828;
    // Three corners and a point near the right edge, away from the text, show that the background
    // fills all 160 × 120 pixels and not just the lines.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{159, 119}, std::pair{150, 60}, std::pair{0, 119}}) {
        EXPECT_TRUE(ColourNear(Pixel(frame, x, y), kBackground))
            << "(" << x << ", " << y << "): " << std::hex << Pixel(frame, x, y);
    }
    // Without a help file here the page holds the one line, from the second text row.
    ExpectCharacter(frame, 'C', 8, 14, 0xFFFFFF, kBackground);
    for (const auto& state : kept) {
        std::uintptr_t value = 0;
        device.getRenderState(state.state, &value);
        EXPECT_EQ(value, state.value) << "state " << state.state;
    }
    // Taken out of the device's state before it is destroyed, so that no pointer to a freed raster
    // stays behind.
    device.setRenderState(ox::kEngineStateTextureRaster, nullptr);
    ox::RasterDestroy(texture);
}

}  // namespace
