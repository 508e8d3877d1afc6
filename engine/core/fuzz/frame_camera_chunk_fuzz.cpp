// Feeds arbitrary bytes, as a memory stream, to the frame-list and camera chunk readers, with a
// streamed plug-in on frames and on cameras; whatever is read is synced and destroyed again.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/core/camera.h"
#include "engine/core/camera_stream.h"
#include "engine/core/engine.h"
#include "engine/core/engine_modules.h"
#include "engine/core/error.h"
#include "engine/core/frame.h"
#include "engine/core/frame_list.h"
#include "engine/core/matrix.h"
#include "engine/core/matrix_module.h"
#include "engine/core/stream_typed.h"
#include "engine/core/vector.h"
#include "engine/d3d9/d3d9_device.h"

namespace {

ox::Stream* ReadWord(ox::Stream* stream, std::int32_t, void* object, std::int32_t offset, std::int32_t)
{
    return ox::StreamReadInt32(stream, static_cast<char*>(object) + offset, 4);
}

void RegisterModule(ox::CorePluginId id, std::int32_t size, ox::PluginObjectConstructor open,
                    ox::PluginObjectDestructor close)
{
    if (ox::EngineGetPluginOffset(id) < 0) {
        ox::EngineRegisterPlugin(size, id, open, close);
    }
}

bool StartEngine()
{
    ox::EngineSetDriver(ox::D3D9GetEngineDriver());
    if (!ox::EngineInit(nullptr, 0, 0)) {
        return false;
    }
    RegisterModule(ox::kPluginIdVectors, sizeof(ox::VectorModule), ox::VectorModuleOpen, ox::VectorModuleClose);
    RegisterModule(ox::kPluginIdMatrices, sizeof(ox::MatrixModule), ox::MatrixModuleOpen, ox::MatrixModuleClose);
    RegisterModule(ox::kPluginIdFrames, sizeof(ox::FrameModule), ox::FrameModuleOpen, ox::FrameModuleClose);
    RegisterModule(ox::kPluginIdStreams, sizeof(ox::StreamModule), ox::StreamModuleOpen, ox::StreamModuleClose);
    RegisterModule(ox::kPluginIdCameras, sizeof(ox::CameraModule), ox::CameraModuleOpen, ox::CameraModuleClose);
    ox::FrameRegisterPlugin(4, 0x120, nullptr, nullptr, nullptr);
    ox::FrameRegisterPluginStream(0x120, ReadWord, nullptr, nullptr);
    ox::CameraRegisterPlugin(4, 0x120, nullptr, nullptr, nullptr);
    ox::CameraRegisterPluginStream(0x120, ReadWord, nullptr, nullptr);
    ox::EngineOpenParams params{reinterpret_cast<void*>(0x1)};
    return ox::EngineOpen(&params) && ox::EngineStart();
}

template <typename Reader>
void WithStream(const std::uint8_t* data, std::size_t size, Reader reader)
{
    ox::StreamMemory memory{const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size)};
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
    if (stream) {
        reader(stream);
        ox::StreamClose(stream, nullptr);
    }
    ox::EngineError error;
    ox::ErrorGet(&error);
}

void ReadFrameList(ox::Stream* stream)
{
    ox::FrameList list{nullptr, 0};
    if (!ox::FrameListStreamRead(stream, &list)) {
        return;
    }
    ox::FrameSyncDirtyList();
    for (std::int32_t i = list.count - 1; i >= 0; --i) {
        ox::FrameDestroy(list.frames[i]);
    }
    ox::FrameListDeinitialize(&list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = StartEngine();
    if (!started) {
        return 0;
    }
    for (const std::int32_t mode : {1, 0}) {
        ox::FrameListSetReadMode(mode);
        WithStream(data, size, ReadFrameList);
    }
    WithStream(data, size, [](ox::Stream* stream) {
        if (ox::Camera* camera = ox::CameraStreamRead(stream)) {
            ox::CameraDestroy(camera);
        }
    });
    return 0;
}
