// The generated level drawn on the gl back end as the game sets it up: the world from its archive,
// drawn through its sectors' level-of-detail meshes, under the level's ambient and directional lights,
// with a car, a building and the Korvath standing on it. The ground fills the picture below the
// horizon, the road shows its own colour where it runs, and each model shows its texture's colour
// where it stands.

#include "content/builder/level_layout.h"
#include "content/builder/tests/generated_content.h"
#include "content/builder/tests/level_world_file.h"
#include "content/builder/texture_catalogue.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/image_gamma.h"
#include "engine/core/raster.h"
#include "engine/d3d9/tests/display/gl_picture_fixture.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/posix_file_system.h"
#include "engine/world/light.h"
#include "engine/world/material_effects.h"
#include "engine/world/normal_map.h"
#include "engine/world/user_data.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "engine/world/world_plugin.h"
#include "presentation/models/model.h"
#include "presentation/models/model_manager.h"
#include "presentation/textures/texture_manager.h"
#include "world/level_world_plugin.h"
#include "world/level_world_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace content::testing {

namespace {

constexpr int kSide = 128;
constexpr const char* kWindowClass = "LevelPictureTest";
constexpr ox::ColorRGBA kClearColour = {255, 0, 255, 255};
constexpr D3DCOLOR kClearPixel = 0xFF00FF;
constexpr std::int32_t kClearFrameAndDepth = 0x3;

ox::Vector3 Add(const ox::Vector3& a, const ox::Vector3& b, float scale = 1.0f)
{
    return ox::Vector3{a.x + scale * b.x, a.y + scale * b.y, a.z + scale * b.z};
}

ox::Vector3 Normalised(const ox::Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return ox::Vector3{v.x / length, v.y / length, v.z / length};
}

ox::Vector3 Cross(const ox::Vector3& a, const ox::Vector3& b)
{
    return ox::Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

const STexture& TextureNamed(const std::string& name)
{
    static const std::vector<STexture> textures = TextureCatalogue();
    for (const STexture& texture : textures) {
        if (texture.name == name) {
            return texture;
        }
    }
    static const STexture none;
    ADD_FAILURE() << "no texture " << name;
    return none;
}

// A lit texel keeps its texture's colour up to one brightness for all three channels (the lights are
// white); channels the light drove to full are left out.
bool ShowsTexture(D3DCOLOR pixel, const STexture& texture)
{
    const int channels[3] = {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                             static_cast<int>(pixel & 0xFF)};
    const int colour[3] = {texture.r, texture.g, texture.b};
    float low = 1e9f, high = 0.0f;
    for (int c = 0; c < 3; ++c) {
        if (channels[c] >= 250 || colour[c] < 16) {
            continue;
        }
        const float ratio = static_cast<float>(channels[c]) / static_cast<float>(colour[c]);
        low = std::min(low, ratio);
        high = std::max(high, ratio);
    }
    return pixel != kClearPixel && high > 0.0f && low > 0.2f && high < 1.6f && high - low < 0.2f * high + 0.05f;
}

class LevelPicture : public ox::testing::GlPictureTest {
protected:
    LevelPicture() : GlPictureTest(kSide, kSide, kWindowClass) {}

    bool OpenEngine(HWND window) override
    {
        ox::EngineSetDriver(ox::D3D9GetEngineDriver());
        ox::EngineOpenParams params{window};
        return ox::EngineInit(nullptr, 0, 0x400000) == 1 && ox::WorldPluginAttach() && gd::RegisterLevelWorldPlugin() &&
               ox::UserDataPluginAttach() == 1 && ox::NormalMapPluginAttach() && ox::MaterialEffectsPluginAttach() &&
               ox::EngineOpen(&params) == 1 && ox::EngineStart() == 1;
    }

    void SetUp() override
    {
        const std::string folder = GeneratedFolder();
        ASSERT_FALSE(folder.empty());
        GlPictureTest::SetUp();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        ox::FileSystemManagerOpen(-1);
        m_bFilesOpen = true;
        ox::FileSystem* served = ox::PosixFileSystemCreate(8, folder.c_str(), "level_picture");
        ASSERT_EQ(ox::FileSystemManagerRegister(served), 1);
        ox::FileSystemManagerSetDefault(served);
        ASSERT_TRUE(ox::ImageRegisterFileReaders());
        ox::ImageSetGamma(1.0F);
        gd::GetTextureManager().Startup();
        for (const char* textures :
             {"data/textures/vehicles/", "data/textures/environment/", "data/textures/buildings/"}) {
            gd::GetTextureManager().AddSearchPath(textures);
        }
        std::string failure;
        m_world = ReadLevelWorld(failure);
        ASSERT_NE(m_world, nullptr) << failure;
        gd::GetModelManager().SetEngineWorld(m_world);
        AddLights();

        m_camera = ox::CameraCreate();
        ox::FramedObjectSetFrame(&m_camera->object, ox::FrameCreate());
        m_camera->frameBuffer = ox::RasterCreate(kSide, kSide, 0, ox::kRasterTypeCamera);
        m_camera->depthBuffer = ox::RasterCreate(kSide, kSide, 0, ox::kRasterTypeZBuffer);
        const ox::Vector2 window{1.0f, 1.0f};
        ox::CameraSetViewWindow(m_camera, &window);
        ox::CameraSetNearClipPlane(m_camera, 0.5f);
        ox::CameraSetFarClipPlane(m_camera, 5000.0f);
        ox::WorldAddCamera(m_world, m_camera);
    }

    void TearDown() override
    {
        m_models.clear();
        gd::GetModelManager().ReleaseAll();
        gd::GetModelManager().SetEngineWorld(nullptr);
        if (m_camera) {
            ox::WorldRemoveCamera(m_world, m_camera);
            ox::Frame* frame = ox::CameraGetFrame(m_camera);
            ox::FramedObjectSetFrame(&m_camera->object, nullptr);
            ox::FrameDestroy(frame);
            ox::RasterDestroy(m_camera->frameBuffer);
            ox::RasterDestroy(m_camera->depthBuffer);
            ox::CameraDestroy(m_camera);
        }
        RemoveLights();
        if (m_world) {
            ox::WorldDestroy(m_world);
        }
        // As the game ends: the level's world goes before the textures it names.
        gd::GetTextureManager().Shutdown();
        if (m_bFilesOpen) {
            ox::FileSystemManagerClose();
        }
        if (!m_previousFolder.empty()) {
            std::filesystem::current_path(m_previousFolder);
        }
        GlPictureTest::TearDown();
    }

    // The level's two lights: a grey ambient one and a white directional one turned 25 degrees about
    // x, then 99 about y.
    void AddLights()
    {
        m_ambient = ox::LightCreate(2);
        const ox::LightColor ambient{0.4f, 0.4f, 0.4f, 1.0f};
        ox::LightSetColor(m_ambient, &ambient);
        ox::WorldAddLight(m_world, m_ambient);
        m_main = ox::LightCreate(1);
        const ox::LightColor main{0.9f, 0.9f, 0.9f, 1.0f};
        ox::LightSetColor(m_main, &main);
        ox::Frame* frame = ox::FrameCreate();
        const ox::Vector3 xAxis{1.0f, 0.0f, 0.0f};
        const ox::Vector3 yAxis{0.0f, 1.0f, 0.0f};
        ox::FrameRotate(frame, &xAxis, 25.0f, ox::kCombineReplace);
        ox::FrameRotate(frame, &yAxis, 99.0f, ox::kCombinePostConcat);
        ox::LightSetFrame(m_main, frame);
        ox::WorldAddLight(m_world, m_main);
    }

    void RemoveLights()
    {
        if (m_main) {
            ox::WorldRemoveLight(m_world, m_main);
            ox::Frame* frame = ox::LightGetFrame(m_main);
            ox::LightSetFrame(m_main, nullptr);
            ox::FrameDestroy(frame);
            ox::LightDestroy(m_main);
        }
        if (m_ambient) {
            ox::WorldRemoveLight(m_world, m_ambient);
            ox::LightDestroy(m_ambient);
        }
    }

    void Place(const std::string& path, const ox::Vector3& at)
    {
        m_models.push_back(std::make_unique<gd::CModel>());
        ASSERT_TRUE(m_models.back()->Load(path)) << path;
        ASSERT_TRUE(m_models.back()->AddToWorld());
        m_models.back()->SetPosition(gd::Vec3(at.x, at.y, at.z));
    }

    // The picture from the eye looking at the target, which lands on the centre pixel, drawn as the game
    // draws the level: each sector through its mesh for the eye's distance.
    std::vector<D3DCOLOR> Look(const ox::Vector3& eye, const ox::Vector3& target)
    {
        const ox::Vector3 at = Normalised(Add(target, eye, -1.0f));
        const ox::Vector3 right = Normalised(Cross(ox::Vector3{0.0f, 1.0f, 0.0f}, at));
        const ox::Matrix view{right, 0, Cross(at, right), 0, at, 0, eye, 0};
        ox::FrameTransform(ox::CameraGetFrame(m_camera), &view, ox::kCombineReplace);
        EXPECT_NE(ox::CameraBeginUpdate(m_camera), nullptr);
        ox::CameraClear(m_camera, &kClearColour, kClearFrameAndDepth);
        const gd::Vec3 viewer(eye.x, eye.y, eye.z);
        gd::RenderLevelWorld(m_world, &viewer);
        EXPECT_GT(gd::GetLevelWorldData(m_world)->drawnTriangles, 0) << "the ground is drawn through its meshes";
        std::vector<D3DCOLOR> frame = ReadBackBuffer();
        ox::CameraEndUpdate(m_camera);
        return frame;
    }

    D3DCOLOR CentreOf(const std::vector<D3DCOLOR>& frame) const { return Pixel(frame, kSide / 2, kSide / 2); }

    static ox::Vector3 Ground(const SLevelLayout& layout, float x, float z)
    {
        return ox::Vector3{x, LayoutHeight(layout, x, z), z};
    }

    std::filesystem::path m_previousFolder;
    bool m_bFilesOpen = false;
    ox::World* m_world = nullptr;
    ox::Camera* m_camera = nullptr;
    ox::Light* m_ambient = nullptr;
    ox::Light* m_main = nullptr;
    std::vector<std::unique_ptr<gd::CModel>> m_models;
};

TEST_F(LevelPicture, GroundBelowTheHorizonRoadAlongItsLineAndModelsWhereTheyStand)
{
    const SLevelLayout layout = MakeLevelLayout();
    // The middle junction, where the middle road across x meets the one across z.
    const SPoint& junction = layout.roads[2][1];
    const SPoint& ahead = layout.roads[2][2];
    const ox::Vector3 centre = Ground(layout, junction.x, junction.z);
    const ox::Vector3 along = Normalised(ox::Vector3{ahead.x - junction.x, 0.0f, ahead.z - junction.z});
    const ox::Vector3 side{-along.z, 0.0f, along.x};
    const ox::Vector3 eye = Add(centre, ox::Vector3{0.0f, 40.0f, 0.0f});

    // Level with the eye: the ground, out to well inside the level's edge, fills every row a few below
    // the middle; the top row is sky.
    const std::vector<D3DCOLOR> level = Look(eye, Add(eye, along, 1000.0f));
    for (int y = kSide / 2 + 8; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            ASSERT_NE(Pixel(level, x, y), kClearPixel) << x << ", " << y << " below the horizon";
        }
    }
    for (int x = 0; x < kSide; ++x) {
        EXPECT_EQ(Pixel(level, x, 0), kClearPixel) << x;
    }

    for (const float distance : {30.0f, 60.0f, 90.0f}) {
        const ox::Vector3 onRoad = Add(centre, along, distance);
        const D3DCOLOR pixel = CentreOf(Look(eye, Ground(layout, onRoad.x, onRoad.z)));
        EXPECT_TRUE(ShowsTexture(pixel, TextureNamed("road"))) << distance << ": " << std::hex << pixel;
    }

    struct SStanding {
        const char* model;
        const char* texture;
        ox::Vector3 at;    // of the model's origin
        float bodyHeight;  // of the part to look at, above the origin
        float viewFrom;    // distance from which to look
    };
    // The car's origin is its body's centre, 1.05 above the ground under its wheels.
    const ox::Vector3 carAt = Add(centre, along, 20.0f);
    const ox::Vector3 carOrigin = Add(Ground(layout, carAt.x, carAt.z), ox::Vector3{0.0f, 1.05f, 0.0f});
    const ox::Vector3 buildingAt = Add(centre, side, 70.0f);
    // The tank's origin is the middle of its box, 4.5 above the ground under its tracks.
    const ox::Vector3 korvathAt = Add(centre, side, -90.0f);
    const ox::Vector3 korvathOrigin = Add(Ground(layout, korvathAt.x, korvathAt.z), ox::Vector3{0.0f, 4.5f, 0.0f});
    const SStanding standing[] = {
        {"data/models/vehicles/light_car.oxs", "light_car", carOrigin, 0.0f, 10.0f},
        {"data/models/buildings/spawn_3.oxs", "building_depot", Ground(layout, buildingAt.x, buildingAt.z), 4.0f,
         40.0f},
        {"data/models/korvath/korvath.oxs", "korvath_hull", korvathOrigin, 1.5f, 40.0f},
    };
    for (const SStanding& model : standing) {
        Place(model.model, model.at);
    }
    for (const SStanding& model : standing) {
        const ox::Vector3 target = Add(model.at, ox::Vector3{0.0f, model.bodyHeight, 0.0f});
        const ox::Vector3 towards = Normalised(Add(target, centre, -1.0f));
        const ox::Vector3 from =
            Add(Add(target, towards, -model.viewFrom), ox::Vector3{0.0f, 0.3f * model.viewFrom, 0.0f});
        const D3DCOLOR pixel = CentreOf(Look(from, target));
        EXPECT_TRUE(ShowsTexture(pixel, TextureNamed(model.texture))) << model.model << ": " << std::hex << pixel;
    }
}

}  // namespace

}  // namespace content::testing
