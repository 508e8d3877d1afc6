#include "content/builder/builder_engine.h"

#include "engine/core/engine.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"
#include "engine/world/normal_map.h"
#include "engine/world/user_data.h"
#include "engine/world/world_plugin.h"
#include "world/level_world_plugin.h"

#include <cstdlib>

namespace content {

namespace {
constexpr std::int32_t kResourceArenaSize = 0x400000;
constexpr std::int32_t kOpenFiles = 8;
}  // namespace

CBuilderEngine::CBuilderEngine()
{
    // A tool never opens a window: the null device keeps every resource in memory.
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    ox::EngineSetDriver(ox::D3D9GetEngineDriver());
    ox::EngineOpenParams params{nullptr};
    m_bRunning = ox::EngineInit(nullptr, 0, kResourceArenaSize) && ox::WorldPluginAttach() &&
                 gd::RegisterLevelWorldPlugin() && ox::UserDataPluginAttach() && ox::NormalMapPluginAttach() &&
                 ox::EngineOpen(&params) && ox::EngineStart() && OpenFiles();
}

// The engine's own files (the image writers') go through the file-system manager: one file system at
// the root serves the absolute paths the build writes to.
bool CBuilderEngine::OpenFiles()
{
    ox::FileSystemManagerOpen(-1);
    m_bFilesOpen = true;
    ox::FileSystem* root = ox::PosixFileSystemCreate(kOpenFiles, "/", "root");
    if (!root || !ox::FileSystemManagerRegister(root)) {
        return false;
    }
    ox::FileSystemManagerSetDefault(root);
    return true;
}

CBuilderEngine::~CBuilderEngine()
{
    if (m_bFilesOpen) {
        ox::FileSystemManagerClose();
    }
    ox::EngineStop();
    ox::EngineClose();
    ox::EngineTerm();
}

std::vector<std::uint8_t> StreamBytes(const std::function<bool(ox::Stream*)>& write)
{
    ox::StreamMemory memory{nullptr, 0};
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory);
    if (!stream) {
        return {};
    }
    const bool written = write(stream);
    ox::StreamClose(stream, &memory);
    std::vector<std::uint8_t> bytes;
    if (written) {
        bytes.assign(memory.buffer, memory.buffer + memory.length);
    }
    ox::MemoryFree(memory.buffer);
    return bytes;
}

}  // namespace content
