#pragma once
// The toolkit fixture with a served temp folder as the default file system, the game's image
// readers registered and the font search path "fonts/": metrics files and their pictures are
// written there by the tests.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/toolkit2d/tests/toolkit2d_fixture.h"
#include "engine/toolkits/tests/served_temp_folder.h"

namespace ox::test {

// The separator colour of picture fonts in the fixtures, as the pixel's bytes R, G, B, A.
constexpr std::uint8_t kSeparator[4] = {255, 0, 255, 255};

class Font2DTest : public Toolkit2DTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteText(const std::string& relative, const std::string& text) const;
    // A 32-bit PNG picture; paint(x, y, rgba) fills each pixel (transparent black by default).
    void WritePicture(const std::string& relative, std::int32_t width, std::int32_t height,
                      const std::function<void(std::int32_t, std::int32_t, std::uint8_t*)>& paint) const;
    // A picture font of 32 x 16 pixels with row pitch 8: cells [0, 9) and [9, 20) in the first band,
    // [0, 12) in the second.
    void WriteCellPicture(const std::string& relative, std::int32_t pitch) const;

    ox::testing::ServedTempFolder m_folder;
};

}  // namespace ox::test
