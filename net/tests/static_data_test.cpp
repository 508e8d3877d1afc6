/*
 * Checks the fixed-size records in which a server and a client describe themselves, both as bytes
 * and as read back. Some tests write a struct and look at single offsets or read the record again;
 * others give the readers bytes that are cut short, too long, without a zero or not fit to show.
 * The offsets are spelled out as numbers, so moving or resizing a field fails here.
 */
#include "net/static_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace gd;

std::vector<unsigned char> Record(const char* data, std::size_t size)
{
    return std::vector<unsigned char>(data, data + size);
}

TEST(StaticData, TextsOfThirtyTwoCharactersKeepThirtyOneAndTheirZero)
{
    SServerStaticData server;
    server.serverName = std::string(32, 'S');
    server.mapScript = std::string(40, 'M');
    server.mapName = "Test Valley";
    const auto record = WriteServerStaticData(server);
    EXPECT_EQ(record[31], '\0');
    EXPECT_EQ(record[63], '\0');
    EXPECT_EQ(record[64], 'T') << "the map name starts where the script's field ends";

    const auto read =
        ReadServerStaticData(reinterpret_cast<const unsigned char*>(record.data()), kServerStaticDataBytes);
    EXPECT_EQ(read.serverName, std::string(31, 'S'));
    EXPECT_EQ(read.mapScript, std::string(31, 'M'));
    EXPECT_EQ(read.mapName, "Test Valley");

    SClientStaticData client;
    client.playerName = std::string(40, 'P');
    const auto clientRecord = WriteClientStaticData(client);
    // A string built from a bare pointer runs to the first zero, so 31 letters also prove that
    // byte 31 ends the name before the version at byte 32.
    EXPECT_EQ(std::string(clientRecord.data()), std::string(31, 'P'));
    EXPECT_EQ(std::string(clientRecord.data() + 32), "1.0.1");
}

TEST(StaticData, ServerRecordLayout)
{
    SServerStaticData server;
    server.maxPlayers = 8;
    server.players = 1;
    const auto record = WriteServerStaticData(server);
    EXPECT_EQ(std::string(record.data()), "KORVATH SERVER");
    EXPECT_EQ(std::string(record.data() + 96), "CO-OP");
    EXPECT_EQ(record[112], 8);
    EXPECT_EQ(record[113], 1);
    EXPECT_EQ(std::string(record.data() + 114), "1.0.1");
}

TEST(StaticData, ReceivedRecordsOfAnyLengthReadBounded)
{
    // A peer's record filled with letters and no zero at all: every text stops at its field's end.
    std::vector<unsigned char> flood(1024, 'A');
    struct SLengthCase {
        int length;
        std::string name;
    };
    // A length of 20 limits the name to 20 letters; from 37 on the field does, at 31.
    for (const SLengthCase& c :
         {SLengthCase{0, ""}, SLengthCase{20, std::string(20, 'A')}, SLengthCase{37, std::string(31, 'A')},
          SLengthCase{41, std::string(31, 'A')}, SLengthCase{1024, std::string(31, 'A')}}) {
        const auto client = ReadClientStaticData(flood.data(), c.length);
        EXPECT_EQ(client.playerName, c.name) << c.length;
        EXPECT_LE(client.version.size(), 5u) << c.length;
    }
    for (int length : {0, 119, 120, 121, 1024}) {
        const auto server = ReadServerStaticData(flood.data(), length);
        EXPECT_LE(server.serverName.size(), 31u) << length;
        EXPECT_LE(server.mapScript.size(), 31u) << length;
        EXPECT_LE(server.mapName.size(), 31u) << length;
        EXPECT_LE(server.gameType.size(), 15u) << length;
        // The player limit is byte 112, so a record must have at least 113 bytes to carry it.
        EXPECT_EQ(server.maxPlayers, length > 112 ? 'A' : 0) << length;
    }
    EXPECT_EQ(ReadClientStaticData(nullptr, 38).playerName, "");
}

TEST(StaticData, AShortServerRecordReadsZeroFilled)
{
    SServerStaticData server;
    server.mapScript = "./scripts/Skarnholm.lua";
    server.maxPlayers = 8;
    server.players = 3;
    const auto record = WriteServerStaticData(server);
    // 113 bytes end just after the player limit at byte 112. The player count at 113 and the
    // version at 114 are cut off, so the 3 written above reads as 0.
    const auto cut = ReadServerStaticData(reinterpret_cast<const unsigned char*>(record.data()), 113);
    EXPECT_EQ(cut.mapScript, "./scripts/Skarnholm.lua");
    EXPECT_EQ(cut.maxPlayers, 8);
    EXPECT_EQ(cut.players, 0);
    EXPECT_EQ(cut.version, "");
}

TEST(StaticData, APeerNameKeepsOnlyTheCharactersTheGameCanShow)
{
    // The newline, 0x1b and 0xff are dropped from the name, while the percent sign and the bracket
    // stay. The rest of the array is zero.
    char bytes[kClientStaticDataBytes] = "EVIL\n%s\x1b[2J\xff";
    const auto client = ReadClientStaticData(Record(bytes, sizeof bytes).data(), sizeof bytes);
    EXPECT_EQ(client.playerName, "EVIL%s[2J");
}

}  // namespace
