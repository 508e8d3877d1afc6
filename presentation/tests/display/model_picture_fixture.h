#pragma once
// Models drawn by the engine world through the gl back end: the engine with the world, user-data,
// material-effects and particle plug-ins attached as the game attaches them, textures read through the texture
// manager from data/textures/ of a served folder of the test's own, an engine world handed to the
// model manager, and a camera at the origin looking along +z.

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/image_gamma.h"
#include "engine/core/raster.h"
#include "engine/d3d9/tests/display/gl_picture_fixture.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "engine/world/material_effects.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/user_data.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "engine/world/world_plugin.h"
#include "presentation/models/model_manager.h"
#include "presentation/textures/texture_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace gd {

class ModelPictureTest : public ox::testing::GlPictureTest {
protected:
    static constexpr int kSide = 64;

    // The window class and the served folder's name are the test's own; the window and the camera's
    // rasters are kSide square unless the test needs another size.
    ModelPictureTest(const char* windowClass, const char* folder, int width = kSide, int height = kSide)
        : GlPictureTest(width, height, windowClass), m_folder(folder), m_iWidth(width), m_iHeight(height)
    {
    }

    bool OpenEngine(HWND window) override
    {
        ox::EngineSetDriver(ox::D3D9GetEngineDriver());
        ox::EngineOpenParams params{window};
        return ox::EngineInit(nullptr, 0, 0x400000) == 1 && ox::WorldPluginAttach() &&
               ox::UserDataPluginAttach() == 1 && ox::MaterialEffectsPluginAttach() &&
               ox::ParticleBatchPluginAttach() == 1 && ox::ParticlePluginAttach() == 1 &&
               ox::EngineOpen(&params) == 1 && ox::EngineStart() == 1;
    }

    void SetUp() override
    {
        GlPictureTest::SetUp();
        ASSERT_TRUE(m_served.Open(m_folder, m_folder, 8));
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
        m_camera->frameBuffer = ox::RasterCreate(m_iWidth, m_iHeight, 0, ox::kRasterTypeCamera);
        m_camera->depthBuffer = ox::RasterCreate(m_iWidth, m_iHeight, 0, ox::kRasterTypeZBuffer);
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

    // The world drawn through the camera over a colour no test's model shows, read back.
    std::vector<D3DCOLOR> DrawWorld()
    {
        static constexpr ox::ColorRGBA kClearColour = {40, 80, 120, 255};
        return DrawWorldThen(kClearColour, [] {});
    }

    // The frame, depth and stencil cleared, the world drawn through the camera and then what the test
    // draws after it, read back before the camera's update ends.
    std::vector<D3DCOLOR> DrawWorldThen(const ox::ColorRGBA& clearColour, const std::function<void()>& after)
    {
        static constexpr std::int32_t kClearAll = 0x7;
        EXPECT_NE(ox::CameraBeginUpdate(m_camera), nullptr);
        ox::CameraClear(m_camera, &clearColour, kClearAll);
        ox::WorldRender(m_world);
        after();
        std::vector<D3DCOLOR> frame = ReadBackBuffer();
        ox::CameraEndUpdate(m_camera);
        return frame;
    }

    // The camera at the place looking straight down, the world's +z up on the screen.
    void LookStraightDownFrom(const ox::Vector3& place)
    {
        ox::Matrix matrix{};
        matrix.right = ox::Vector3{1.0f, 0.0f, 0.0f};
        matrix.up = ox::Vector3{0.0f, 0.0f, 1.0f};
        matrix.at = ox::Vector3{0.0f, -1.0f, 0.0f};
        matrix.pos = place;
        ox::FrameTransform(ox::CameraGetFrame(m_camera), &matrix, ox::kCombineReplace);
    }

    ox::testing::ServedTempFolder m_served;
    ox::World* m_world = nullptr;
    ox::Camera* m_camera = nullptr;

private:
    const char* m_folder;
    int m_iWidth;
    int m_iHeight;
};

}  // namespace gd
