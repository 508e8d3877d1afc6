#include "base/message.h"
#include "presentation/ui/ui_entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gd {

namespace {

class CRecordingSpawner : public CMenuSpawner {
public:
    bool SpawnLocalCar() override
    {
        calls.push_back("spawn");
        return canSpawn;
    }
    void BeginGame() override { calls.push_back("begin"); }

    bool canSpawn = true;
    std::vector<std::string> calls;
};

SMessage Message(std::int32_t id)
{
    SMessage message;
    message.iId = id;
    return message;
}

TEST(MenuStandIn, OnlyAKeyPressedInTheSpawnMenuSpawnsAndTheGameBeginsOnlyOnce)
{
    CUIEntity menus;
    CRecordingSpawner spawner;
    menus.SetSpawner(&spawner);
    EXPECT_FALSE(menus.HandleInputMessage(Message(kMsgKeyPressed))) << "closed menus take no key";
    menus.ReturnToMainMenu();
    EXPECT_FALSE(menus.HandleInputMessage(Message(kMsgKeyPressed))) << "the main menu spawns nothing";

    menus.OpenSpawnMenu();
    EXPECT_FALSE(menus.HandleInputMessage(Message(kMsgKeyReleased)));
    spawner.canSpawn = false;
    EXPECT_TRUE(menus.HandleInputMessage(Message(kMsgKeyPressed)));
    EXPECT_TRUE(menus.AreOpen()) << "without a place to spawn the menu stays";
    spawner.canSpawn = true;
    EXPECT_TRUE(menus.HandleInputMessage(Message(kMsgKeyPressed)));
    EXPECT_FALSE(menus.AreOpen());
    menus.OpenSpawnMenu();
    menus.ChooseSpawn();
    EXPECT_EQ(spawner.calls, (std::vector<std::string>{"spawn", "spawn", "begin", "spawn"}));

    menus.ReturnToMainMenu();
    menus.OpenSpawnMenu();
    menus.ChooseSpawn();
    EXPECT_EQ(spawner.calls.back(), "begin") << "a new game from the main menu begins again";
}

}  // namespace

}  // namespace gd
