// A model whose three levels of detail are textured red, green and blue through the texture manager,
// drawn by the engine world through the gl back end at the distances where each level shows.

#include "engine/core/texture.h"
#include "presentation/models/model.h"
#include "presentation/tests/display/model_picture_fixture.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/texture_test_images.h"

#include <gtest/gtest.h>

namespace gd {

namespace {

struct SLevel {
    const char* suffix;
    const char* texture;
    std::uint8_t red, green, blue;
};
// A model of radius 10 shows level 1 from 100 units and level 2 from 200.
const SLevel kLevels[] = {{"", "red", 255, 0, 0}, {"_lod1", "green", 0, 255, 0}, {"_lod2", "blue", 0, 0, 255}};

class ModelLodPicture : public ModelPictureTest {
protected:
    ModelLodPicture() : ModelPictureTest("ModelLodPictureTest", "model_lod_picture") {}

    // The centre pixel of the world drawn through the camera.
    D3DCOLOR CentrePixel() { return Pixel(DrawWorld(), kSide / 2, kSide / 2); }
};

TEST_F(ModelLodPicture, EachLevelShowsItsOwnTextureAtItsDistance)
{
    for (const SLevel& level : kLevels) {
        ASSERT_TRUE(test_images::WriteTexelsPNG(std::string("data/textures/") + level.texture + ".png", 4, 4,
                                                test_images::SolidTexels(4, 4, level.red, level.green, level.blue)));
        const std::string file = m_served.Path() + InsertNameSuffix("beacon.dff", level.suffix);
        ASSERT_TRUE(test_models::WriteModelFile(file, {test_models::SPart(0, Vec3(), 10.0f, 40.0f, level.texture)}));
    }
    CModel model;
    ASSERT_TRUE(model.Load("beacon.dff"));
    for (const SLevel& level : kLevels) {
        EXPECT_NE(ox::TextureDictionaryFindNamedTexture(GetTextureManager().GetDictionary(), level.texture), nullptr)
            << level.texture << " was not read through the texture manager";
    }
    ASSERT_TRUE(model.AddToWorld());

    const float distances[] = {50.0f, 150.0f, 250.0f};
    for (int i = 0; i < CModel::kLodCount; ++i) {
        const SLevel& level = kLevels[i];
        model.SetPosition(Vec3(0.0f, 0.0f, distances[i]));
        model.UpdateLod(distances[i] * distances[i]);
        ASSERT_EQ(model.GetCurrentLod(), i);
        const D3DCOLOR expected = static_cast<D3DCOLOR>(level.red) << 16 | level.green << 8 | level.blue;
        const D3DCOLOR pixel = CentrePixel();
        EXPECT_TRUE(Near(pixel, expected)) << level.texture << " at " << distances[i] << ": " << std::hex << pixel;
    }
}

}  // namespace

}  // namespace gd
