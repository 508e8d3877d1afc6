// The player's name kept across starts: typed in the menus or set through their neighbour, saved in the
// player's options at the end of a run and shown by the player settings at the next start.

#include "base/message.h"
#include "game/tests/game_run_fixture.h"
#include "presentation/ui/menu_neighbours.h"
#include "presentation/ui/ui_entity.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {

namespace {

class PlayerName : public test::GameRun {
protected:
    // The key's release as the input sends it to the menus.
    void Key(std::int32_t scanCode)
    {
        SMessageArg argument = SMessageArg::InitInt(&scanCode);
        SMessage message;
        message.iId = kMsgKeyReleased;
        message.pArg1 = &argument;
        GetUIEntity().HandleMessage(message);
    }

    void Label(EMenuLabel label) { GetUIEntity().OnMenuLabel(GetUIEntity().MessageLabel(label)); }

    // The name the player settings page shows when it opens.
    std::string ShownName()
    {
        Label(kLabelPlayerSettingsPageOn);
        const std::string shown = GetUIEntity().strPlayerNameBox;
        Label(kLabelPlayerSettingsPageOff);
        return shown;
    }
};

TEST_F(PlayerName, ANameTypedInThePlayerSettingsIsShownAgainAtTheNextStart)
{
    ASSERT_TRUE(GetUIEntity().bMenusOpen);
    Label(kLabelPlayerSettingsPageOn);
    Label(kLabelPlayerNameButton);
    constexpr std::int32_t kBackspace = 14;
    constexpr std::int32_t kEnter = 28;
    for (int i = 0; i < 64 && !GetUIEntity().strPlayerNameBox.empty(); ++i) {
        Key(kBackspace);
    }
    // R, I, D, E, R, space, 7 on the keyboard's scan codes.
    for (const std::int32_t code : {19, 23, 32, 18, 19, 57, 8}) {
        Key(code);
    }
    Key(kEnter);
    Label(kLabelPlayerSettingsPageOff);
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(ShownName(), "RIDER 7");
}

// A hand-edited options file may hold any characters; the saved file keeps them text, and a name
// longer than the network's name field is cut where the field ends.
TEST_F(PlayerName, ANameOfAnyCharactersReadsBackUnchangedAndALongOneCutToThirtyOne)
{
    const struct {
        std::string set;
        std::string read;
    } cases[] = {
        {"\"Q\" [[B]] ]] \\ ')--", "\"Q\" [[B]] ]] \\ ')--"},
        {std::string(40, 'N'), std::string(31, 'N')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        GetMenuNeighbours().pMultiplayer->SetPlayerName(c.set);
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(GetMenuNeighbours().pMultiplayer->GetPlayerName(), c.read);
        EXPECT_EQ(ShownName(), c.read);
    }
}

}  // namespace

}  // namespace gd
