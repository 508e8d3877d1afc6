// Feeds arbitrary bytes, as a memory stream, to the import-file reader; an import it reads is
// checked as a build would check it, written back and destroyed.

#include <cstddef>
#include <cstdint>

#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/memory.h"
#include "engine/world/world_plugin.h"
#include "engine/worldbuilder/world_import_file.h"

namespace {

void RegisterWorldPlugins()
{
    ox::WorldPluginAttach();
}

void ReadImport(ox::Stream* stream)
{
    ox::WorldImport* import = ox::WorldImportStreamRead(stream);
    if (!import) {
        return;
    }
    ox::WorldImportIndicesValid(import);
    ox::StreamMemory memory{nullptr, 0};
    if (ox::Stream* out = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory)) {
        ox::WorldImportStreamWrite(import, out);
        ox::StreamClose(out, &memory);
        ox::MemoryFree(memory.buffer);
    }
    ox::WorldImportDestroy(import);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterWorldPlugins);
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, ReadImport);
    return 0;
}
