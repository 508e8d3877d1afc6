// The lens flare's textures as the generator draws them: four pale ".dds" files in the effects folder
// whose alpha draws their shape and clears to nothing at the rim.

#include "content/builder/texture_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace content::testing {

namespace {

constexpr std::int32_t kSide = 32;

// The alpha of the pixel nearest the point at the radius along the row through the centre.
int AlphaAt(const SRgbaImage& image, float radius)
{
    const auto column = std::min(kSide - 1, static_cast<std::int32_t>(0.5f * kSide * (1.0f + radius)));
    return image.pixels[(static_cast<std::size_t>(kSide / 2) * kSide + column) * 4 + 3];
}

TEST(FlareTextures, FourPaleShapesClearAtTheRim)
{
    struct SCase {
        const char* name;
        float solid;  // a radius inside the shape
        float clear;  // a radius inside the rim but outside the shape; negative for none
    };
    const SCase cases[] = {{"lens1", 0.0f, -1.0f}, {"lens2", 0.7f, 0.1f}, {"lens3", 0.0f, 0.6f}, {"lens4", 0.5f, 0.0f}};
    const std::vector<STexture> textures = TextureCatalogue();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found =
            std::find_if(textures.begin(), textures.end(), [&](const STexture& t) { return t.name == c.name; });
        ASSERT_NE(found, textures.end());
        EXPECT_EQ(TexturePath(*found), std::string("data/textures/effects/") + c.name + ".dds");
        EXPECT_EQ(found->file, ETextureFile::kDdsA8R8G8B8);
        EXPECT_GE(std::min({found->r, found->g, found->b}), 200) << "a pale tint";
        const SRgbaImage image = TextureImage(*found, kSide);
        for (std::int32_t y = 0; y < kSide; ++y) {
            for (std::int32_t x = 0; x < kSide; ++x) {
                const float dx = (x + 0.5f - 0.5f * kSide) / (0.5f * kSide);
                const float dy = (y + 0.5f - 0.5f * kSide) / (0.5f * kSide);
                if (std::sqrt(dx * dx + dy * dy) >= 1.0f) {
                    ASSERT_EQ(image.pixels[(static_cast<std::size_t>(y) * kSide + x) * 4 + 3], 0) << x << ", " << y;
                }
            }
        }
        EXPECT_GT(AlphaAt(image, c.solid), 60);
        if (c.clear >= 0.0f) {
            EXPECT_LT(AlphaAt(image, c.clear), 20);
        }
    }
}

}  // namespace

}  // namespace content::testing
