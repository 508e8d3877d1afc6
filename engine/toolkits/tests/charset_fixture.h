#pragma once
// The engine started on a recording driver for the charset: rasters are accepted and the image a
// raster is filled from is kept; the device record's render-state slots keep and log the states,
// and its indexed 2D slot logs every draw. A camera with a frame buffer of the size the test asks
// is current.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/toolkits/charset.h"

namespace ox {
struct Camera;
}

namespace ox::testing {

struct RecordedStateChange {
    std::int32_t state;
    std::uintptr_t value;
};

struct RecordedDraw {
    std::int32_t type;
    std::vector<Immediate2DVertex> vertices;
    std::vector<std::uint16_t> indices;
    // The texture raster set at the moment of the draw.
    std::uintptr_t raster;
};

// What the raster was last filled from: its palette indices, row by row, and the first palette entries.
struct RecordedImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
    ColorRGBA palette[2]{};
};

struct CharsetDriverRecord {
    std::map<std::int32_t, std::uintptr_t> states;
    std::vector<std::int32_t> statesRead;
    std::vector<RecordedStateChange> stateChanges;
    std::vector<RecordedDraw> draws;
    RecordedImage image;
    bool refuseRasterCreate = false;
    bool refuseRasterFromImage = false;
};

CharsetDriverRecord& CharsetDriver();

constexpr float kCharsetTestNearDepth = 0.25f;

class CharsetTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kScreenWidth = 320;
    static constexpr std::int32_t kScreenHeight = 200;

    void SetUp() override;
    void TearDown() override;

    // A charset in white on transparent black.
    Charset* MakeCharset();
    // The error slot's code, or 0 (the slot is emptied). The engine's common codes carry no plug-in id.
    static std::uint32_t TakeErrorCode();

    Camera* m_camera = nullptr;
};

}  // namespace ox::testing
