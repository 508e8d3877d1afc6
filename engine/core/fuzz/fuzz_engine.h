#pragma once

// The engine the core's fuzz targets read through: every core module, the driver on the null video
// back end, plus whatever plug-ins the target registers before the engine opens.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/stream.h"
#include "engine/d3d9/d3d9_device.h"

namespace fuzz {

template <typename RegisterPlugins> bool StartEngine(RegisterPlugins registerPlugins)
{
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    ox::EngineSetDriver(ox::D3D9GetEngineDriver());
    if (!ox::EngineInit(nullptr, 0, 0)) {
        return false;
    }
    registerPlugins();
    ox::EngineOpenParams params{nullptr};
    return ox::EngineOpen(&params) && ox::EngineStart();
}

// Runs the reader on the bytes as a read-only memory stream, then empties the error slot.
template <typename Reader> void WithStream(const std::uint8_t* data, std::size_t size, Reader reader)
{
    ox::StreamMemory memory{const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size)};
    if (ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory)) {
        reader(stream);
        ox::StreamClose(stream, nullptr);
    }
    ox::EngineError error;
    ox::ErrorGet(&error);
}

}  // namespace fuzz
