/*
 * Checks BuildLevelWorld, which turns a height image, a set of grey layers and a material map into
 * an engine world of sectors with several meshes each. The fixture paints small images whose
 * pixels follow simple formulas, so that triangle counts, colours and heights in the result can be
 * worked out by hand. One test follows a good source through to its meshes; the other spoils one
 * field of that source at a time and expects a null world with no engine object left behind. Both
 * start from Source(), whose paths match the files SetUp writes.
 */
#include "engine/core/image.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/png_image_file.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "world/level_world_builder.h"
#include "world/tests/level_world_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace gd::test {

namespace {

using Paint = std::function<ox::ColorRGBA(std::int32_t x, std::int32_t z)>;

// Images in a served folder of their own; the level box is 200 units wide, from y = 0 to y = 51.
class LevelWorldBuilder : public LevelWorldTest {
protected:
    void SetUp() override
    {
        LevelWorldTest::SetUp();
        ASSERT_TRUE(ox::ImageRegisterFileReaders());
        ASSERT_TRUE(m_served.Open("level_builder", "lvl", 16));
        // Heights rise with x, a grey level per pixel; layer i is grey 10 i; the material map is black.
        WriteImage("heights.png", 256, 256, [](std::int32_t x, std::int32_t) {
            // The column number is the grey level, 0 to 255, so the 256 columns use the whole
            // range of a byte without wrapping.
            const auto level = static_cast<std::uint8_t>(x);
            return ox::ColorRGBA{level, level, level, 255};
        });
        for (int i = 0; i < kSectorLodMeshCount; ++i) {
            // Each layer gets its own grey, so a mesh's vertex colour tells which layer it was
            // made from: layer 3 gives 30.
            const auto grey = static_cast<std::uint8_t>(10 * i);
            WriteImage("layer" + std::to_string(i) + ".png", 64, 64, [grey](std::int32_t, std::int32_t) {
                return ox::ColorRGBA{grey, grey, grey, 255};
            });
        }
        WriteImage("materials.png", 16, 16, [](std::int32_t, std::int32_t) { return ox::ColorRGBA{0, 0, 0, 255}; });
    }
    void TearDown() override
    {
        m_served.Close();
        LevelWorldTest::TearDown();
    }

    // Files are named relative to the served folder, as the game names them relative to its own.
    static std::string PathOf(const std::string& name) { return name; }

    // Writes a 32-bit PNG from a function of the pixel's column and row. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void WriteImage(const std::string& name, std::int32_t width, std::int32_t height, const Paint& paint) const
    {
        ox::Image* image = ox::ImageAllocatePixels(ox::ImageCreate(width, height, 32));
        ASSERT_NE(image, nullptr);
        for (std::int32_t z = 0; z < height; ++z) {
            for (std::int32_t x = 0; x < width; ++x) {
                const ox::ColorRGBA colour = paint(x, z);
                // Rows are stepped by the image's stride, which need not equal four bytes times
                // the width.
                std::uint8_t* pixel = image->pixels + z * image->stride + 4 * x;
                pixel[0] = colour.red;
                pixel[1] = colour.green;
                pixel[2] = colour.blue;
                pixel[3] = colour.alpha;
            }
        }
        // EXPECT and not ASSERT, so that the image is destroyed even when writing fails; otherwise
        // it would stay in the live object counts.
        EXPECT_NE(ox::ImageWritePNG(image, PathOf(name).c_str()), nullptr) << name;
        ox::ImageDestroy(image);
    }

    SLevelWorldSource Source() const
    {
        // The box lists its upper corner first. Its height of 51 over 255 grey levels makes one
        // level 0.2 units. The layer path is only a base name, to which the number and extension
        // are added.
        return SLevelWorldSource{PathOf("heights.png"), PathOf("layer"), PathOf("materials.png"), PathOf("texture"),
                                 ox::BoundingBox{{100, 51, 100}, {-100, 0, -100}}};
    }

    ox::testing::ServedTempFolder m_served;
};

TEST_F(LevelWorldBuilder, EachCellOfTheHeightImageBecomesASectorWithFiveMeshesOfFallingDetail)
{
    ox::World* world = BuildLevelWorld(Source());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(ox::WorldGetSectorRenderCallback(world), &RenderSectorLod);
    const SLevelWorldData* data = GetLevelWorldData(world);
    ASSERT_NE(data->frame, nullptr);
    const std::vector<ox::WorldSector*> sectors = ox::test::SectorsOf(world);
    ASSERT_EQ(sectors.size(), 4u) << "a 256-pixel image gives two cells per side";
    for (ox::WorldSector* sector : sectors) {
        EXPECT_NEAR(sector->box.sup.x - sector->box.inf.x, 100.0f, 0.01f);
        EXPECT_NEAR(sector->box.sup.z - sector->box.inf.z, 100.0f, 0.01f);
        const SSectorLod* record = GetSectorLod(sector);
        ASSERT_NE(record, nullptr);
        for (int i = 0; i < kSectorLodMeshCount; ++i) {
            const ox::Atomic* mesh = record->meshes[static_cast<std::size_t>(i)];
            // A sector covers 128 of the 256 pixels per side, so mesh 0 has 128 quads per side and
            // 32768 triangles. Each further mesh halves the side, down to 8 quads and 128
            // triangles for mesh 4.
            const std::int32_t quads = 1 << (7 - i);
            ASSERT_EQ(mesh->geometry->triangleCount, 2 * quads * quads) << i;
            EXPECT_EQ(ox::AtomicGetFrame(mesh), data->frame);
            // The layers are grey, so the lowest byte of the vertex colour is enough to compare.
            EXPECT_EQ(mesh->geometry->prelitColors[0] & 0xFFu, static_cast<std::uint32_t>(10 * i)) << i;
            // The first vertex lies on the sector's corner, as high as the height image's column says.
            const ox::Vector3 corner = mesh->geometry->morphTargets[0].positions[0];
            EXPECT_NEAR(corner.x, sector->box.inf.x, 0.01f);
            EXPECT_NEAR(corner.z, sector->box.inf.z, 0.01f);
            // A pixel is 200 / 256 units wide, so the division turns x into an image column. The
            // corner at x = -100 is column 0 and height 0; the one at x = 0 is column 128 and
            // height 25.6.
            EXPECT_NEAR(corner.y, 0.2f * ((corner.x + 100.0f) / (200.0f / 256.0f)), 0.05f) << i;
        }
    }
    // The built world belongs to the caller, so the test destroys it.
    ox::WorldDestroy(world);
}

TEST_F(LevelWorldBuilder, SourcesThatDoNotQualifyBuildNothing)
{
    const auto flat = [](std::int32_t, std::int32_t) { return ox::ColorRGBA{0, 0, 0, 255}; };
    // Each image breaks one rule alone: 128 is a power of two but too small, 384 is large enough
    // but no power of two, and 256 by 512 has valid sides that differ.
    WriteImage("narrow.png", 128, 128, flat);
    WriteImage("not_a_power.png", 384, 384, flat);
    WriteImage("oblong.png", 256, 512, flat);
    struct Case {
        const char* what;
        std::function<void(SLevelWorldSource&)> change;
    };
    // The deeper box reaches z = 120 and is 220 units deep against 200 wide. The base name "lay"
    // leads to files such as lay0.png, which were not written, although layer0.png exists.
    const Case cases[] = {
        {"a box deeper than wide", [](SLevelWorldSource& s) { s.box.sup.z = 120; }},
        {"a height image of 128 pixels", [](SLevelWorldSource& s) { s.heightImagePath = PathOf("narrow.png"); }},
        {"a height image of 384 pixels", [](SLevelWorldSource& s) { s.heightImagePath = PathOf("not_a_power.png"); }},
        {"an oblong height image", [](SLevelWorldSource& s) { s.heightImagePath = PathOf("oblong.png"); }},
        {"no height image", [](SLevelWorldSource& s) { s.heightImagePath = PathOf("none.png"); }},
        {"a missing layer", [](SLevelWorldSource& s) { s.layerBaseName = PathOf("lay"); }},
        {"no material map", [](SLevelWorldSource& s) { s.materialMapPath = PathOf("none.png"); }},
    };
    // Counted after the images above are written and destroyed, so a difference can come only from
    // a failed build that kept something.
    const ox::test::LiveObjects before = ox::test::CountLiveObjects();
    for (const Case& c : cases) {
        SLevelWorldSource source = Source();
        c.change(source);
        EXPECT_EQ(BuildLevelWorld(source), nullptr) << c.what;
        TakeError();
        EXPECT_EQ(ox::test::CountLiveObjects(), before) << c.what;
    }
}

}  // namespace

}  // namespace gd::test
