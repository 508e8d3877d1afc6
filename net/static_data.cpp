/*
 * Converts both static data records between their structs and fixed byte layouts. Writers start
 * from a zeroed record and lay each field at its offset; readers first copy the received bytes
 * into a zeroed record of full size, then cut the texts out through CleanPeerText. Each writer and
 * its reader repeat the same offsets, so a layout change has to be made in both, and in the sizes
 * of the header.
 */
#include "net/static_data.h"

#include "net/peer_text.h"

#include <algorithm>
#include <cstring>

namespace gd {
namespace {

constexpr int kTextField = 32;
constexpr int kGameTypeField = 16;
constexpr int kVersionField = 6;

// At most the field's size less one characters, so that a zero always ends the field.
template <std::size_t N> void WriteText(std::array<char, N>& record, int offset, int field, const std::string& text)
{
    // The copy adds no zero itself, so the record must arrive zeroed. A 40-character name in a
    // 32-byte field keeps 31 characters, and byte 31 stays zero.
    const auto kept = std::min<std::size_t>(text.size(), static_cast<std::size_t>(field - 1));
    std::memcpy(record.data() + offset, text.data(), kept);
}

// The received bytes copied into a zero-filled record of the layout's size.
template <std::size_t N> std::array<char, N> Padded(const unsigned char* bytes, int length)
{
    std::array<char, N> record{};
    if (bytes != nullptr && length > 0) {
        std::memcpy(record.data(), bytes, std::min<std::size_t>(N, static_cast<std::size_t>(length)));
    }
    return record;
}

template <std::size_t N> std::string ReadText(const std::array<char, N>& record, int offset, int field)
{
    // The field's last byte is never read, so a peer that fills it too still gives at most 31
    // characters of a 32-byte name.
    return CleanPeerText(record.data() + offset, static_cast<std::size_t>(field), static_cast<std::size_t>(field - 1));
}

}  // namespace

std::array<char, kClientStaticDataBytes> WriteClientStaticData(const SClientStaticData& data)
{
    std::array<char, kClientStaticDataBytes> record{};
    WriteText(record, 0, kTextField, data.playerName);
    WriteText(record, kTextField, kVersionField, data.version);
    return record;
}

SClientStaticData ReadClientStaticData(const unsigned char* bytes, int length)
{
    const auto record = Padded<kClientStaticDataBytes>(bytes, length);
    SClientStaticData data;
    data.playerName = ReadText(record, 0, kTextField);
    data.version = ReadText(record, kTextField, kVersionField);
    return data;
}

std::array<char, kServerStaticDataBytes> WriteServerStaticData(const SServerStaticData& data)
{
    std::array<char, kServerStaticDataBytes> record{};
    WriteText(record, 0, kTextField, data.serverName);
    WriteText(record, 32, kTextField, data.mapScript);
    WriteText(record, 64, kTextField, data.mapName);
    WriteText(record, 96, kGameTypeField, data.gameType);
    record[112] = static_cast<char>(data.maxPlayers);
    record[113] = static_cast<char>(data.players);
    WriteText(record, 114, kVersionField, data.version);
    return record;
}

SServerStaticData ReadServerStaticData(const unsigned char* bytes, int length)
{
    const auto record = Padded<kServerStaticDataBytes>(bytes, length);
    // Every default of the struct is overwritten below: a null or empty record gives empty texts
    // and zero players, not "CO-OP" and 16.
    SServerStaticData data;
    data.serverName = ReadText(record, 0, kTextField);
    data.mapScript = ReadText(record, 32, kTextField);
    data.mapName = ReadText(record, 64, kTextField);
    data.gameType = ReadText(record, 96, kGameTypeField);
    data.maxPlayers = static_cast<std::uint8_t>(record[112]);
    data.players = static_cast<std::uint8_t>(record[113]);
    data.version = ReadText(record, 114, kVersionField);
    return data;
}

}  // namespace gd
