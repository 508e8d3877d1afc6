#pragma once
// A level world on disk: a private run folder with the level folder of the test levels, the level's
// archive written from named entries, and a terrain grid entry of known heights.

#include "presentation/archive_writer.h"
#include "world/level_definition.h"
#include "world/tests/level_world_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace gd::test {

// The level path form: a 21-character folder part, then the base name.
inline const std::string kFolderPart = "./data/levels/lvl_01/";
inline const std::string kBaseName = "skarnholm_valley_01";
inline const std::string kLevelPath = kFolderPart + kBaseName;
constexpr int kGridSide = 3;

using Entry = std::pair<std::string, std::string>;  // name, bytes

inline std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The ".bin" entry of a grid whose heights are 100 + i.
inline std::string GridEntry(int points)
{
    std::string bytes;
    const auto put = [&bytes](float value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
    for (int i = 0; i < points; ++i) {
        put(100.0f + static_cast<float>(i));
    }
    for (int i = 0; i < points; ++i) {
        put(0.0f);
        put(1.0f);
        put(0.0f);
    }
    bytes.append(static_cast<std::size_t>(points), '\0');
    return bytes;
}

// Flips a byte of the first entry's stored data in the archive file: its checksum no longer matches.
inline void DamageFirstEntry(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string archive{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const auto half = [&archive](std::size_t at) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(archive[at]) |
                                        static_cast<std::uint8_t>(archive[at + 1]) << 8);
    };
    const std::size_t data = 30 + half(26) + half(28);
    archive[data + 7] = static_cast<char>(archive[data + 7] ^ 0x55);
    std::ofstream(path, std::ios::binary) << archive;
}

inline SLevelDefinition GridLevel()
{
    SLevelDefinition level;
    level.iNumTerrainCells = kGridSide;
    level.fCellSize = 10.0f;
    level.vHighWorldBBox = Vec3(20.0f, 100.0f, 20.0f);
    return level;
}

class LevelArchiveTest : public LevelWorldTest {
public:
    static void WriteArchive(const std::string& path, const std::vector<Entry>& entries)
    {
        SArchiveHandle* writer = CreateArchiveWriter(const_cast<char*>(path.c_str()), 0, kArchiveFileName);
        ASSERT_NE(writer, nullptr);
        for (const Entry& entry : entries) {
            ASSERT_EQ(AddArchiveItem(writer, entry.first.c_str(), entry.second.data(),
                                     static_cast<std::uint32_t>(entry.second.size()), kArchiveMemory),
                      kArchiveOk);
        }
        ASSERT_EQ(CloseArchiveWriter(writer), kArchiveOk);
    }

protected:
    void SetUp() override
    {
        LevelWorldTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "level-load-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::filesystem::create_directories(kFolderPart);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
        LevelWorldTest::TearDown();
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

}  // namespace gd::test
