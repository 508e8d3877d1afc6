// Feeds arbitrary bytes to the user-data sub-chunk reader as the extension reader hands them over
// (the sub-chunk's length is the input's); whatever is read is copied onto a second object, measured
// and written back, and the written bytes must be as many as the measure said.

#include <cstddef>
#include <cstdint>

#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/world/fuzz/world_fuzz_write_back.h"
#include "engine/world/material.h"
#include "engine/world/user_data.h"
#include "engine/world/world_plugin.h"

namespace {

void RegisterPlugins()
{
    ox::WorldPluginAttach();
    ox::UserDataPluginAttach();
}

void WriteBack(const ox::Material* material, std::int32_t offset)
{
    const std::int32_t size = ox::UserDataStreamGetSize(material, offset, 0);
    fuzz::WriteBackMeasured(size, [material, offset, size](ox::Stream* stream) {
        return ox::UserDataStreamWrite(stream, size, material, offset, 0) != nullptr;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterPlugins);
    if (!started || size > INT32_MAX) {
        return 0;
    }
    ox::Material* material = ox::MaterialCreate();
    if (!material) {
        return 0;
    }
    const std::int32_t offset = ox::MaterialGetPluginOffset(ox::kPluginIdUserData);
    fuzz::WithStream(data, size, [&](ox::Stream* stream) {
        if (ox::UserDataStreamRead(stream, static_cast<std::int32_t>(size), material, offset, 0)) {
            if (ox::Material* copy = ox::MaterialClone(material)) {
                WriteBack(copy, offset);
                ox::MaterialDestroy(copy);
            }
        }
    });
    ox::MaterialDestroy(material);
    return 0;
}
