#pragma once
// The engine on the driver's null video back end with the world plug-ins attached, the 2D toolkit
// open on a camera of the size a test asks, and a recorder in place of the immediate-mode
// pipelines: every transform keeps a copy of its vertices, matrix and flags, every draw its type and
// indexes, with the texture raster set at that moment.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/immediate_3d.h"
#include "engine/core/matrix.h"
#include "engine/core/tests/memory_stream_bytes.h"

namespace ox {
struct Camera;
struct Font2D;
struct Texture;
struct TextureDictionary;
}  // namespace ox

namespace ox::test {

struct RecordedDraw {
    std::vector<Immediate3DVertex> vertices;
    Matrix matrix;
    std::uint32_t flags;
    std::int32_t type;
    std::vector<std::uint16_t> indices;
    std::uintptr_t raster;
};

class Toolkit2DTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A camera with a frame buffer of that size and the view window (wx, wy), without a frame.
    Camera* MakeCamera(std::int32_t width, std::int32_t height, float wx, float wy);
    // A texture of that raster size, named, in the current dictionary (which keeps one reference).
    Texture* MakeTexture(const char* name, std::int32_t width, std::int32_t height);
    static EngineError TakeError();
    // The draws recorded since the last call; the record empties.
    static std::vector<RecordedDraw> TakeDraws();
    // The 2D point under the 2D-to-world matrix of the draw (the camera has no frame: camera space).
    static Vector3 Place(const RecordedDraw& draw, const Immediate3DVertex& vertex);

    Camera* m_camera = nullptr;
    std::vector<Camera*> m_cameras;
    TextureDictionary* m_dictionary = nullptr;
};

// A bitmap font of two glyphs: 'a', half as wide as high, on the first texture, and the second code,
// square, on the second.
Font2D* MakeTwoGlyphFont(Texture* first, Texture* second, std::uint32_t secondCode);

// A colour word's channels.
constexpr std::uint32_t Alpha(std::uint32_t c)
{
    return c >> 24;
}
constexpr std::uint32_t Red(std::uint32_t c)
{
    return (c >> 16) & 0xFF;
}
constexpr std::uint32_t Green(std::uint32_t c)
{
    return (c >> 8) & 0xFF;
}
constexpr std::uint32_t Blue(std::uint32_t c)
{
    return c & 0xFF;
}

}  // namespace ox::test
