/*
 * Runs a table of script names through ServerMapScriptPath: relative .lua names under scripts or
 * data/levels come back as a path, while rooted names, names holding a colon or "..", and other
 * folders or endings give no path.
 */
#include "game/server_map_script.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace gd {

namespace {

TEST(ServerMapScript, OnlyRelativeScriptsInsideTheScriptAndLevelFoldersAreLoaded)
{
    const struct {
        const char* named;
        // The expected path has no leading "./" and uses forward slashes, so
        // ".\data\levels\level_01\Map.lua" must give "data/levels/level_01/Map.lua"; nullopt means
        // the name is refused.
        std::optional<std::string> loaded;
    } cases[] = {
        {"./scripts/TestMap.lua", "scripts/TestMap.lua"},
        {"scripts/TestMap.lua", "scripts/TestMap.lua"},
        {".\\data\\levels\\level_01\\Map.lua", "data/levels/level_01/Map.lua"},
        {"./scripts/TestMap.txt", std::nullopt},
        {"./scripts/TestMap.lua.bak", std::nullopt},
        {"./scripts/", std::nullopt},
        {"./scripts/../../etc/passwd.lua", std::nullopt},
        {"scripts\\..\\..\\Map.lua", std::nullopt},
        {"./data/levels/..", std::nullopt},
        {"/scripts/TestMap.lua", std::nullopt},
        {"\\\\server\\share\\scripts\\Map.lua", std::nullopt},
        {"C:/scripts/Map.lua", std::nullopt},
        {"scripts/CON:.lua", std::nullopt},
        {"\\\\.\\scripts\\Map.lua", std::nullopt},
        {"./data/textures/Map.lua", std::nullopt},
        {"Map.lua", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed name tells
        // which row failed.
        EXPECT_EQ(ServerMapScriptPath(c.named), c.loaded) << c.named;
    }
}

}  // namespace

}  // namespace gd
