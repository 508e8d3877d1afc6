/*
 * Replaces the menus' surroundings with fakes that answer from public fields a test can set and
 * write requests as text into one shared list, so a test can check both what was asked and in
 * which order. Options are served from static maps through a table of config calls. Open clears
 * this shared state, moves into a temporary folder, writes the menu file, registers the textures
 * and installs the fakes last; Close takes it all down again. The call list, option maps,
 * neighbours, texture manager and current folder belong to the whole process, so only one bench
 * can be open at a time.
 */
#pragma once
// What every menu test starts the menus with: fakes of their neighbours that note what is asked of
// them, the options they read and write, and a run folder of their own holding the test menu
// (menu_test_file.h), with every texture the menus name in the texture manager and, for the tests that
// draw text, the fonts the content build stages.

#include "base/config_calls.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "presentation/hud/hud_screen_size.h"
#include "presentation/tests/menu_test_file.h"
#include "presentation/textures/texture_manager.h"
#include "presentation/ui/menu_neighbours.h"
#include "presentation/ui/ui_entity.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gd::testing {

// What the fakes were asked, in order.
inline std::vector<std::string> g_calls;

// Lets each request to start or join a game succeed once it has been noted.
class CFakeGame : public CMenuGame {
public:
    bool StartSinglePlayer() override { return Note("single"); }
    bool StartServer() override { return Note("server"); }
    bool JoinServer(const std::string& address) override { return Note("join " + address); }
    void EndGame(bool immediate, float countdown) override
    {
        // The flag is written as 0 or 1 and the countdown loses its fraction: EndGame(true, 2.5f)
        // is noted as "end 1 2".
        Note("end " + std::to_string(immediate) + " " + std::to_string(static_cast<int>(countdown)));
    }
    // Static so that the other fakes write into the same list, which keeps the order across all of
    // them. It returns true so that an override can note a request and report success in one
    // expression.
    static bool Note(const std::string& call)
    {
        g_calls.push_back(call);
        return true;
    }
};

// Plays the level and the local vehicle. Its answers come from the fields below, which a test
// changes directly.
class CFakeWorld : public CMenuWorld {
public:
    bool IsActive() const override { return true; }
    SMenuLevel GetLevel() const override { return level; }
    // The class indexes a three-element array with no range check, here and in the next two
    // getters, so it must be 0 to 2.
    bool IsClassAllowed(std::int32_t vehicleClass) const override { return allowed[vehicleClass]; }
    float GetPrepTime(std::int32_t vehicleClass) const override { return prepTimes[vehicleClass]; }
    std::int32_t GetReinforcementCost(std::int32_t vehicleClass) const override { return costs[vehicleClass]; }
    bool IsClassSpawnable(std::int32_t vehicleClass) const override
    {
        // Class 0 can be spawned whatever the level allows. The others must be allowed and
        // affordable: with 2 reinforcement points and the default costs, class 1 at cost 2 passes
        // and class 2 at cost 3 does not.
        return vehicleClass == 0 || (allowed[vehicleClass] && costs[vehicleClass] <= level.iReinforcePoints);
    }
    std::vector<SMenuSpawnPoint> GetSpawnPoints() const override { return points; }
    ELocalVehicle GetLocalVehicle() const override { return local; }
    bool IsLocalVehicleAwaitingSpawn() const override { return local == kLocalVehicleDead; }
    bool SpawnPlayer(std::int32_t vehicleClass, const Vec3& position) override
    {
        // Only the x coordinate is noted, cut to a whole number, so spawn points need different
        // whole x values to be told apart.
        CFakeGame::Note("spawn " + std::to_string(vehicleClass) + " at " +
                        std::to_string(static_cast<int>(position.x)));
        // From here on IsLocalVehicleAwaitingSpawn answers false, as it reads the same field.
        local = kLocalVehicleAlive;
        return true;
    }
    void SetLocalVehicleName(const std::string& name) override { CFakeGame::Note("car name " + name); }
    void AddHudMessage(const std::string& text) override { CFakeGame::Note("hud " + text); }
    std::int32_t ChooseSpawnVehicleClass() const override { return aiClass; }
    void BeginGame() override
    {
        // Noted before the callback runs, so whatever the callback causes comes later in the list.
        CFakeGame::Note("BeginGame");
        // Calling an empty std::function throws, and tests need not set one.
        if (onBeginGame) {
            onBeginGame();
        }
    }

    SMenuLevel level;
    bool allowed[3] = {true, true, true};
    float prepTimes[3] = {3.0f, 5.0f, 8.0f};
    std::int32_t costs[3] = {1, 2, 3};
    std::vector<SMenuSpawnPoint> points;
    ELocalVehicle local = kLocalVehicleDead;
    std::int32_t aiClass = 0;
    std::function<void()> onBeginGame;
};

class CFakeInput : public CMenuInput {
public:
    unsigned ScanCodeToVirtualKey(std::int32_t scanCode) const override
    {
        const auto found = keys.find(scanCode);
        // A scan code the test has not entered gives 0. GetKeyName gives an empty name in the same
        // way.
        return found == keys.end() ? 0 : found->second;
    }
    float GetMouseSensitivity() const override { return sensitivity; }
    void SetMouseSensitivity(float value) override { sensitivity = value; }
    void SetWaitSpawnKey(bool wait) override { CFakeGame::Note("wait spawn key " + std::to_string(wait)); }
    std::string GetKeyName(std::int32_t scanCode) const override
    {
        const auto found = keyNames.find(scanCode);
        return found == keyNames.end() ? "" : found->second;
    }

    std::map<std::int32_t, unsigned> keys;
    std::map<std::int32_t, std::string> keyNames;
    float sensitivity = 1.0f;
};

// Keeps the names it is given, and notes a server search without filling the list; the test
// supplies the servers itself.
class CFakeMultiplayer : public CMenuMultiplayer {
public:
    std::string GetPlayerName() const override { return playerName; }
    void SetPlayerName(const std::string& name) override { playerName = name; }
    std::string GetServerName() const override { return serverName; }
    void SetServerName(const std::string& name) override { serverName = name; }
    void SearchLanServers(std::int32_t serverPort, std::int32_t clientPort) override
    {
        CFakeGame::Note("search " + std::to_string(serverPort) + " " + std::to_string(clientPort));
    }
    bool GetServerList(std::vector<SMenuServer>* list) const override
    {
        *list = servers;
        // The list is handed over even when the answer is false, which it is until a test sets
        // hasClient.
        return hasClient;
    }

    std::string playerName = "Rider";
    std::string serverName = "Host";
    std::vector<SMenuServer> servers;
    bool hasClient = false;
};

// The options the menus read and write.
struct SMenuOptions {
    static inline std::map<std::string, bool> flags;
    static inline std::map<std::string, int> integers;

    // Starts from the default calls and replaces only the reading and writing of booleans and
    // integers.
    static SConfigCalls Calls()
    {
        SConfigCalls calls = DefaultConfigCalls();
        calls.getElementBool = [](const std::string& name, bool& out) {
            const auto found = flags.find(name);
            // The comma expression stores the value and yields true. When the name is unknown, the
            // && stops first and leaves out untouched.
            return found != flags.end() && (out = found->second, true);
        };
        calls.setElementBool = [](const std::string& name, bool value) { flags[name] = value; };
        calls.getElementInt = [](const std::string& name, int& out) {
            const auto found = integers.find(name);
            return found != integers.end() && (out = found->second, true);
        };
        calls.setElementInt = [](const std::string& name, int value) { integers[name] = value; };
        return calls;
    }
};

// The run folder with the fakes installed, from Open to Close. The engine must run.
class CMenuTestBench {
public:
    // The menus' screen of that size; false when the folder or the test menu cannot be made.
    bool Open(int width, int height)
    {
        // The HUD has drawn nothing yet.
        SetHudScreenSize({});
        g_calls.clear();
        SMenuOptions::flags.clear();
        // Assigning the whole map also drops integers left by an earlier test.
        SMenuOptions::integers = {{"screenWidth", width}, {"screenHeight", height}};
        m_options = SMenuOptions::Calls();
        // The table is passed by address, so it is a member and must outlive its use, until Close
        // removes it.
        SetConfigCalls(&m_options);
        if (!m_served.Open("menus", "menus", 8)) {
            return false;
        }
        // Remembered before the move, since the paths used from here on are relative to the
        // current folder.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_served.Path());
        // Opening a file for writing does not create its folders.
        std::filesystem::create_directories("data/ui");
        if (!menu_test::WriteTestMenu(CUIEntity::kMenuFile)) {
            return false;
        }
        GetTextureManager().Startup();
        for (std::int32_t i = 0; i < kMenuTextureCount; ++i) {
            AddTexture(MenuTextureName(static_cast<EMenuTexture>(i)));
        }
        for (const char* name : {"Fueldepot-LDSCR", "Korvath-LDSCR", "Tankers-LDSCR", "map"}) {
            AddTexture(name);
        }
        // These point into the bench itself, so it must not be moved or destroyed between Open and
        // Close.
        GetMenuNeighbours() = {&game, &world, &input, &multiplayer};
        return true;
    }

    // Copies the staged fonts into the menus' font folder, where the texture manager finds their
    // pictures as the game's does; false when there are none to copy.
    bool CopyFonts(const std::filesystem::path& stage)
    {
        GetTextureManager().AddSearchPath("data/ui/font/");
        const std::filesystem::path fonts = stage / "data" / "ui" / "font";
        std::error_code error;
        std::filesystem::create_directories("data/ui/font");
        // With an error code, a missing stage folder is reported through the return value and does
        // not throw.
        std::filesystem::copy(
            fonts, "data/ui/font",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
        // An empty font folder would copy without an error, so one known font is looked for as
        // well.
        return !error && std::filesystem::exists("data/ui/font/Pakenham16.met");
    }

    // The menus must be released first.
    void Close()
    {
        // Cleared first, as the pointers lead into this object.
        GetMenuNeighbours() = {};
        GetTextureManager().Shutdown();
        // Still empty if Open gave up before changing folder, and then there is nothing to go back
        // to.
        if (!m_previousFolder.empty()) {
            // Done before the temporary folder is closed, because Windows does not remove a folder
            // that is a process's current one.
            std::filesystem::current_path(m_previousFolder);
        }
        m_served.Close();
        SetConfigCalls(nullptr);
    }

    // Registers a 4 x 4 texture under the name without its extension. A name with no dot is kept
    // whole, since rfind then returns npos. The texture manager must have been started.
    static void AddTexture(const std::string& name)
    {
        ox::Texture* texture = ox::TextureCreate(ox::RasterCreate(4, 4, 0, ox::kRasterTypeTexture));
        const std::string base = name.substr(0, name.rfind('.'));
        ox::TextureSetName(texture, base.c_str());
        ox::TextureDictionaryAddTexture(GetTextureManager().GetDictionary(), texture);
    }

    CFakeGame game;
    CFakeWorld world;
    CFakeInput input;
    CFakeMultiplayer multiplayer;

private:
    SConfigCalls m_options{};
    ox::testing::ServedTempFolder m_served;
    std::filesystem::path m_previousFolder;
};

}  // namespace gd::testing
