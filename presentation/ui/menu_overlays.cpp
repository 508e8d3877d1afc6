/*
 * Draws the text and pictures that lie over the menu animation, and takes the keys typed into the
 * two name boxes. CUIEntity::Draw picks the method by page or menu state, and the methods work
 * from the current screen size on each call. Text heights count up from the bottom of the screen,
 * while the cursor and click positions count down from the top, so a click has to be flipped
 * before it is compared with text.
 */
#include "base/config_system.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/hud/hud_screen_size.h"
#include "presentation/ui/menu_drawing.h"
#include "presentation/ui/menu_neighbours.h"
#include "presentation/ui/ui_entity.h"

#include <cstdio>

namespace gd {

namespace {

// Keyboard scan codes, compared before the code is translated to a virtual key.
constexpr std::int32_t kBackspace = 14;
constexpr std::int32_t kEnter = 28;
constexpr std::int32_t kKeypadEnter = 156;
constexpr float kEndTextMargin = 15.0f;

// Server list area and columns, as fractions of the screen.
constexpr float kListLeft = 0.072265625f;
constexpr float kListRight = 0.7763671875f;
// On a screen 768 high the list runs from 293 up to 513, counted from the bottom.
constexpr float kListBottom = 0.3815104f;
constexpr float kListTop = 0.66796875f;
constexpr float kMapColumn = 0.25390625f;
constexpr float kPlayersColumn = 0.4931640625f;
constexpr float kTypeColumn = 0.654296875f;
// The ping is aligned by its right edge, which keeps its digits clear of the type column that
// starts further right.
constexpr float kPingRight = 0.6083984375f;

// Text boxes.
constexpr float kBoxLeft = 0.2734375f;
constexpr float kBoxMiddle = 0.6653646f;
constexpr float kBoxWidth = 0.1123046875f;

// Key names.
constexpr float kKeyColumn = 0.333984375f;
constexpr float kSecondKeyColumn = 0.744140625f;
constexpr float kKeyTop = 0.6373698f;
constexpr float kKeyRow = 0.0390625f;
constexpr std::int32_t kFirstColumnActions = 8;

// Only space, digits and capital letters type: other virtual keys inside the printable range are
// keypad, function and other keys whose codes merely look like characters.
bool TypesACharacter(unsigned key)
{
    return key == 0x20 || (key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A);
}

// The text cut from the front (keeping its end) or from the end until it fits the width.
std::string FitText(const ox::Font2D* font, std::string text, float width, bool keepEnd)
{
    // Measures again after each character taken off, since characters differ in width. An empty
    // text ends the loop even when the width is zero.
    while (!text.empty() && MenuTextWidth(font, text) > width) {
        text.erase(keepEnd ? text.begin() : text.end() - 1);
    }
    return text;
}

}  // namespace

void CUIEntity::DrawServerList()
{
    std::vector<SMenuServer> servers;
    if (!GetMenuNeighbours().pMultiplayer->GetServerList(&servers)) {
        return;
    }
    const auto w = static_cast<float>(m_iScreenWidth);
    const auto h = static_cast<float>(m_iScreenHeight);
    const float rowHeight = MenuFontHeight(m_pListFont);
    // Row height, width and height are divisors below, and a row height of zero would also keep y
    // from ever reaching the bottom of the list.
    if (rowHeight <= 0.0f || w <= 0.0f || h <= 0.0f) {
        return;
    }
    std::int32_t clickedRow = -1;
    const float u = fClick[0] / w;
    const float v = (h - fClick[1]) / h;
    if (u > kListLeft && u < kListRight && v > kListBottom && v < kListTop) {
        // With a height of 768, rows 16 high and a click at y 300, the click lies 468 from the
        // bottom, 45 below the list's top: 45 / 16 cuts to row 2.
        clickedRow = static_cast<std::int32_t>((kListTop - v) * h / rowHeight);
        // Cleared before the rows are walked, so a click below the last server leaves nothing
        // selected.
        strSelectedServer.clear();
    }
    float y = kListTop * h - rowHeight;
    std::int32_t row = 0;
    for (const SMenuServer& server : servers) {
        if (row == clickedRow) {
            strSelectedServer = server.strKey;
        }
        // The test for an empty selection keeps a server with an empty key from being highlighted
        // when nothing is selected.
        const ox::Brush2D* brush =
            !strSelectedServer.empty() && server.strKey == strSelectedServer ? m_pHighlightBrush : m_pWhiteBrush;
        // Two 32-bit numbers of up to 11 characters, the separator and the terminator need 26
        // bytes.
        char numbers[48];
        ShowMenuText(m_pListFont, server.strName, kListLeft * w, y, brush);
        ShowMenuText(m_pListFont, server.strMap, kMapColumn * w, y, brush);
        std::snprintf(numbers, sizeof numbers, "%d / %d", server.iPlayers, server.iMaxPlayers);
        ShowMenuText(m_pListFont, numbers, kPlayersColumn * w, y, brush);
        ShowMenuText(m_pListFont, server.strType, kTypeColumn * w, y, brush);
        std::snprintf(numbers, sizeof numbers, "%d", server.iPing);
        ShowMenuText(m_pListFont, numbers, kPingRight * w, y, brush, kMenuTextRight);
        ++row;
        y -= rowHeight;
        // Stops once the next row would start below the list: with rows 16 high on a screen 768
        // high, 13 servers are shown.
        if (y < kListBottom * h) {
            break;
        }
    }
}

void CUIEntity::DrawTextBox()
{
    const std::string& text = iPage == kPageServerName ? strServerNameBox : strPlayerNameBox;
    if (text.empty()) {
        return;
    }
    const auto w = static_cast<float>(m_iScreenWidth);
    const auto h = static_cast<float>(m_iScreenHeight);
    // While editing, the end of a long name stays visible so the player sees what is being typed;
    // otherwise its beginning is shown.
    const std::string shown = FitText(m_pListFont, text, kBoxWidth * w, bTextEditing);
    const float baseline = kBoxMiddle * h - MenuFontHeight(m_pListFont) / 2.0f;
    ShowMenuText(m_pListFont, shown, kBoxLeft * w, baseline, bTextEditing ? m_pHighlightBrush : m_pWhiteBrush);
}

// Called last by OnKeyReleased, so a character is typed when its key is let go. During editing it
// reports every key as handled, even one that types nothing.
bool CUIEntity::OnTextKey(std::int32_t scanCode)
{
    if (!bTextEditing || (iPage != kPageServerName && iPage != kPagePlayerName)) {
        return false;
    }
    std::string& text = iPage == kPageServerName ? strServerNameBox : strPlayerNameBox;
    if (scanCode == kBackspace && !text.empty()) {
        text.pop_back();
        return true;
    }
    // Enter on an empty box commits nothing and editing goes on.
    if ((scanCode == kEnter || scanCode == kKeypadEnter) && !text.empty()) {
        if (iPage == kPageServerName) {
            CommitServerName();
        } else {
            CommitPlayerName();
        }
        return true;
    }
    const unsigned key = GetMenuNeighbours().pInput->ScanCodeToVirtualKey(scanCode);
    if (TypesACharacter(key)) {
        // For the keys let through, the virtual-key code equals the ASCII code, so the cast gives
        // the character; letters come out as capitals.
        text.push_back(static_cast<char>(key));
    }
    return true;
}

void CUIEntity::DrawKeyNames()
{
    CConfigSystem* config = GetConfigSystem();
    CMenuInput& input = *GetMenuNeighbours().pInput;
    const auto w = static_cast<float>(m_iScreenWidth);
    const auto h = static_cast<float>(m_iScreenHeight);
    for (std::int32_t action = kKeyActionForward; action <= kKeyActionObjective; ++action) {
        const auto keyAction = static_cast<EKeyAction>(action);
        std::string name;
        const int button = config ? config->FindMouseButtonForAction(keyAction) : -1;
        const int key = config ? config->FindKeyForAction(keyAction) : -1;
        // A mouse button wins over a key when the action has both. Without a configuration both
        // stay -1 and the name becomes "Undefined".
        if (button >= 0) {
            name = input.GetMouseButtonName(button);
        } else if (key >= 0) {
            name = input.GetKeyName(key);
        }
        if (name.empty()) {
            name = "Undefined";
        }
        const bool firstColumn = action <= kFirstColumnActions;
        // Actions count from 1: action 8 is row 7 of the first column, action 9 is row 0 of the
        // second.
        const std::int32_t row = firstColumn ? action - 1 : action - kFirstColumnActions - 1;
        const float x = (firstColumn ? kKeyColumn : kSecondKeyColumn) * w;
        const float y = kKeyTop * h - static_cast<float>(row) * kKeyRow * h;
        const bool captured = bKeyCapture && eCapturedAction == keyAction;
        ShowMenuText(m_pListFont, name, x, y, captured ? m_pHighlightBrush : m_pWhiteBrush, kMenuTextCentre);
    }
}

void CUIEntity::DrawLoadingPicture()
{
    // Also covers an empty picture list, where no index is valid.
    if (iLoadingPicture < 0 || iLoadingPicture >= static_cast<std::int32_t>(m_vecLoadingPictures.size())) {
        return;
    }
    DrawMenuQuad(m_pCamera ? m_pCamera->pCamera : nullptr, 0.0f, 0.0f, static_cast<float>(m_iScreenWidth),
                 static_cast<float>(m_iScreenHeight), m_vecLoadingPictures[iLoadingPicture]);
}

// Gives the middle of the width and a line just under the top edge: with a height of 768 and a
// font 12 high, y is 768 - 12 - 15 = 741.
void CUIEntity::EndTextPosition(float* x, float* y) const
{
    const SHudScreenSize& hud = GetHudScreenSize();
    // Until the HUD has drawn a frame its pair is 0, which would put the text off the screen.
    const bool drawn = hud.fWidth > 0.0f && hud.fHeight > 0.0f;
    const float width = drawn ? hud.fWidth : static_cast<float>(m_iScreenWidth);
    const float height = drawn ? hud.fHeight : static_cast<float>(m_iScreenHeight);
    *x = width / 2.0f;
    *y = height - MenuFontHeight(m_pSmallFont) - kEndTextMargin;
}

void CUIEntity::DrawEndText()
{
    float x = 0.0f;
    float y = 0.0f;
    EndTextPosition(&x, &y);
    ShowMenuText(m_pSmallFont, strEndText, x, y, m_pWhiteBrush, kMenuTextCentre);
}

}  // namespace gd
