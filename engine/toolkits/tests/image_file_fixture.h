#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/image.h"
#include "engine/toolkits/tests/served_temp_folder.h"

namespace ox::testing {

// A started engine on a driver that accepts every request, with the stream and image modules open,
// and a temp folder served as the default file system.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> ReadFile(const std::string& name) const;

    // Every cut of the file short of its whole is refused (end of stream or unsupported format), and
    // the whole reads: failed reads give their file slots back.
    void ExpectEveryTruncationRefused(const std::vector<std::uint8_t>& bytes, Image* (*read)(const char* path));

    // Makes "/dev/" the default file system, where every write to "full" fails; false on a system
    // without that device.
    static bool UseDeviceThatFailsWrites();

    // Reads and clears the engine error slot.
    static EngineError TakeError();

    // An image with its own pixels; palette and pixels filled by the caller.
    static Image* MakeImage(std::int32_t width, std::int32_t height, std::int32_t depth);
    static ColorRGBA& PixelAt(const Image* image, std::int32_t x, std::int32_t y);
    static std::uint8_t& IndexAt(const Image* image, std::int32_t x, std::int32_t y);

    ServedTempFolder m_served;
};

// The channels red, green, blue, alpha, comparable and printable in assertions.
using Channels = std::array<int, 4>;
Channels ChannelsOf(const ColorRGBA& colour);

}  // namespace ox::testing
