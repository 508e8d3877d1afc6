// Feeds arbitrary received static data to both readers; every text must stay inside its field.
#include "net/static_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both readers take a signed length, so the fuzzer's size is narrowed once here.
    const int length = static_cast<int>(size);
    const gd::SClientStaticData client = gd::ReadClientStaticData(data, length);
    const gd::SServerStaticData server = gd::ReadServerStaticData(data, length);
    const auto longest = static_cast<std::size_t>(gd::kMaxNameCharacters);
    if (client.playerName.size() > longest || server.serverName.size() > longest || server.mapScript.size() > longest ||
        server.mapName.size() > longest) {
        std::abort();
    }
    // The parsed record is written out and parsed again, so a value the first pass let through
    // must survive its own encoding.
    const auto rewritten = gd::WriteServerStaticData(server);
    const gd::SServerStaticData again =
        gd::ReadServerStaticData(reinterpret_cast<const unsigned char*>(rewritten.data()), gd::kServerStaticDataBytes);
    // Compares one text and one number; a mismatch aborts, which the fuzzer reports as a crash.
    if (again.mapScript != server.mapScript || again.players != server.players) {
        std::abort();
    }
    return 0;
}
