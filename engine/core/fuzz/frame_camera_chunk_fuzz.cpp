// Feeds arbitrary bytes, as a memory stream, to the frame-list and camera chunk readers, with a
// streamed plug-in on frames and on cameras; whatever is read is synced and destroyed again.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/core/camera.h"
#include "engine/core/camera_stream.h"
#include "engine/core/error.h"
#include "engine/core/frame.h"
#include "engine/core/frame_list.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/stream_typed.h"

namespace {

// Both unnamed integers are ignored: 4 bytes are read at the offset, matching the size registered
// for both plug-ins, so the write stays inside their area.
ox::Stream* ReadWord(ox::Stream* stream, std::int32_t, void* object, std::int32_t offset, std::int32_t)
{
    return ox::StreamReadInt32(stream, static_cast<char*>(object) + offset, 4);
}

void RegisterStreamedPlugins()
{
    // StartEngine calls this between EngineInit and EngineOpen; each plug-in is added before its
    // stream reader, which is tied to it by the same id.
    ox::FrameRegisterPlugin(4, 0x120, nullptr, nullptr, nullptr);
    ox::FrameRegisterPluginStream(0x120, ReadWord, nullptr, nullptr);
    ox::CameraRegisterPlugin(4, 0x120, nullptr, nullptr, nullptr);
    ox::CameraRegisterPluginStream(0x120, ReadWord, nullptr, nullptr);
}

void ReadFrameList(ox::Stream* stream)
{
    ox::FrameList list{nullptr, 0};
    if (!ox::FrameListStreamRead(stream, &list)) {
        return;
    }
    ox::FrameSyncDirtyList();
    // Runs from the last frame down to the first, and not at all for an empty list. The array is
    // released only afterwards, because the loop still reads it.
    for (std::int32_t i = list.count - 1; i >= 0; --i) {
        ox::FrameDestroy(list.frames[i]);
    }
    ox::FrameListDeinitialize(&list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterStreamedPlugins);
    if (!started) {
        return 0;
    }
    // The mode outlives the call, so it is set before each read; every input ends with mode 0.
    for (const std::int32_t mode : {1, 0}) {
        ox::FrameListSetReadMode(mode);
        fuzz::WithStream(data, size, ReadFrameList);
    }
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        if (ox::Camera* camera = ox::CameraStreamRead(stream)) {
            ox::CameraDestroy(camera);
        }
    });
    return 0;
}
