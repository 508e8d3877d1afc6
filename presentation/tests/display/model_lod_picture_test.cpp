// A model whose three levels of detail are textured red, green and blue through the texture manager,
// drawn by the engine world through the gl back end at the distances where each level shows.

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/image_gamma.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/tests/display/gl_picture_fixture.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "engine/world/user_data.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "engine/world/world_plugin.h"
#include "presentation/models/model.h"
#include "presentation/models/model_manager.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/texture_test_images.h"
#include "presentation/textures/texture_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

// The display connection that keeps the OpenGL driver loaded is registered by the program's view
// camera picture test.

namespace gd {

namespace {

constexpr int kSide = 64;
constexpr const char* kWindowClass = "ModelLodPictureTest";
constexpr ox::ColorRGBA kClearColour = {0, 0, 0, 255};
constexpr std::int32_t kClearFrameAndDepth = 0x3;

struct SLevel {
    const char* suffix;
    const char* texture;
    std::uint8_t red, green, blue;
};
// A model of radius 10 shows level 1 from 100 units and level 2 from 200.
const SLevel kLevels[] = {{"", "red", 255, 0, 0}, {"_lod1", "green", 0, 255, 0}, {"_lod2", "blue", 0, 0, 255}};

class ModelLodPicture : public ox::testing::GlPictureTest {
protected:
    ModelLodPicture() : GlPictureTest(kSide, kSide, kWindowClass) {}

    bool OpenEngine(HWND window) override
    {
        ox::EngineSetDriver(ox::D3D9GetEngineDriver());
        ox::EngineOpenParams params{window};
        return ox::EngineInit(nullptr, 0, 0x400000) == 1 && ox::WorldPluginAttach() &&
               ox::UserDataPluginAttach() == 1 && ox::EngineOpen(&params) == 1 && ox::EngineStart() == 1;
    }

    void SetUp() override
    {
        GlPictureTest::SetUp();
        ASSERT_TRUE(m_served.Open("model_lod_picture", "model_lod_picture", 8));
        ASSERT_TRUE(ox::ImageRegisterFileReaders());
        ox::ImageSetGamma(1.0F);
        GetTextureManager().Startup();
        GetTextureManager().AddSearchPath("data/textures/");
        std::filesystem::create_directories(m_served.Path() + "data/textures");
        const ox::BoundingBox box{{1000.0f, 1000.0f, 1000.0f}, {-1000.0f, -1000.0f, -1000.0f}};
        m_world = ox::WorldCreate(&box);
        ASSERT_NE(m_world, nullptr);
        GetModelManager().SetEngineWorld(m_world);

        m_camera = ox::CameraCreate();
        ox::FramedObjectSetFrame(&m_camera->object, ox::FrameCreate());
        m_camera->frameBuffer = ox::RasterCreate(kSide, kSide, 0, ox::kRasterTypeCamera);
        m_camera->depthBuffer = ox::RasterCreate(kSide, kSide, 0, ox::kRasterTypeZBuffer);
        ox::CameraSetFarClipPlane(m_camera, 1000.0f);
        ox::WorldAddCamera(m_world, m_camera);
    }

    void TearDown() override
    {
        GetModelManager().ReleaseAll();
        GetModelManager().SetEngineWorld(nullptr);
        GetTextureManager().Shutdown();
        if (m_camera) {
            ox::WorldRemoveCamera(m_world, m_camera);
            ox::Frame* frame = ox::CameraGetFrame(m_camera);
            ox::FramedObjectSetFrame(&m_camera->object, nullptr);
            ox::FrameDestroy(frame);
            ox::RasterDestroy(m_camera->frameBuffer);
            ox::RasterDestroy(m_camera->depthBuffer);
            ox::CameraDestroy(m_camera);
        }
        if (m_world) {
            ox::WorldDestroy(m_world);
        }
        m_served.Close();
        GlPictureTest::TearDown();
    }

    // The centre pixel of the world drawn through the camera at the origin, looking along +z.
    D3DCOLOR CentrePixel()
    {
        EXPECT_NE(ox::CameraBeginUpdate(m_camera), nullptr);
        ox::CameraClear(m_camera, &kClearColour, kClearFrameAndDepth);
        ox::WorldRender(m_world);
        const std::vector<D3DCOLOR> frame = ReadBackBuffer();
        ox::CameraEndUpdate(m_camera);
        return Pixel(frame, kSide / 2, kSide / 2);
    }

    ox::testing::ServedTempFolder m_served;
    ox::World* m_world = nullptr;
    ox::Camera* m_camera = nullptr;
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
