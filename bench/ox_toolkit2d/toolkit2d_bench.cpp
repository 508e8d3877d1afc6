// A 64-character line drawn with a bitmap 2D font against the raster charset's buffered print of the
// same text, and an oval stroked at the menus' flatness of 0.1 pixel, on the null video back end.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkits/charset.h"
#include "engine/world/world_plugin.h"

namespace {

constexpr char kLine[] = "The quick brown fox jumps over the lazy dog while 0123456789 tic";
static_assert(sizeof(kLine) == 65, "a line of 64 characters");

// The engine on the null back end with a camera in update, the toolkit open on it, a font of one
// glyph a printable character on one texture, and a charset.
struct Scene {
    ox::Camera* camera = nullptr;
    ox::Font2D* font = nullptr;
    ox::Brush2D* brush = nullptr;
    ox::Charset* charset = nullptr;
    ox::Texture* texture = nullptr;

    Scene()
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        ox::EngineSetDriver(ox::D3D9GetEngineDriver());
        ox::EngineInit(nullptr, 0, 0);
        ox::WorldPluginAttach();
        ox::EngineOpenParams params{nullptr};
        ox::EngineOpen(&params);
        ox::EngineStart();
        camera = ox::CameraCreate();
        camera->frameBuffer = ox::RasterCreate(640, 480, 0, ox::kRasterTypeCamera);
        ox::Toolkit2DOpen(camera);
        texture = ox::TextureCreate(ox::RasterCreate(256, 256, 0, ox::kRasterTypeTexture));
        font = ox::Font2DCreate();
        font->kind = ox::kFont2DBitmap;
        font->draw = &ox::Font2DDrawBitmap;
        font->height = 16.0f;
        ox::TextureSlotHold(&font->textures[0], texture);
        for (std::uint32_t code = 32; code < 127; ++code) {
            ox::Font2DGlyph* glyph = ox::Font2DAddGlyph(font);
            const float u = static_cast<float>(code % 16) / 16.0f;
            const float v = static_cast<float>(code / 16) / 8.0f;
            *glyph = ox::Font2DGlyph{0.5f, texture, u, v, u + 0.03f, v + 0.06f, nullptr, 0};
            font->index[code] = static_cast<std::int16_t>(font->glyphCount - 1);
        }
        brush = ox::Brush2DCreate();
        const ox::ColorRGBA white{255, 255, 255, 255};
        const ox::ColorRGBA clear{0, 0, 0, 0};
        ox::CharsetBufferOpen();
        charset = ox::CharsetCreate(&white, &clear);
        ox::CameraBeginUpdate(camera);
    }

    ~Scene()
    {
        ox::CameraEndUpdate(camera);
        ox::CharsetDestroy(charset);
        ox::CharsetBufferClose();
        ox::Brush2DDestroy(brush);
        ox::Font2DDestroy(font);
        ox::TextureDestroy(texture);
        ox::Toolkit2DClose();
        ox::RasterDestroy(camera->frameBuffer);
        ox::CameraDestroy(camera);
        ox::EngineStop();
        ox::EngineClose();
        ox::EngineTerm();
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void Font2DShowLine(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        float position[2] = {0.05f, 0.5f};
        ox::Font2DShow(scene.font, kLine, 0.03f, position, scene.brush);
        benchmark::DoNotOptimize(position[0]);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

void CharsetPrintBufferedLine(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        ox::CharsetPrintBuffered(scene.charset, kLine, 20, 240, 1);
        ox::CharsetBufferFlush();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

void Path2DStrokeOval(benchmark::State& state)
{
    Scene& scene = TheScene();
    ox::Toolkit2DSetFlatness(0.1f);
    ox::Path2D* oval = ox::Path2DCreate();
    ox::Path2DOval(oval, 0.2f, 0.2f, 0.6f, 0.4f);
    for (auto _ : state) {
        ox::Path2DStroke(oval, scene.brush);
    }
    ox::Path2DDestroy(oval);
    ox::Toolkit2DSetFlatness(ox::kToolkit2DDefaultFlatness);
}

BENCHMARK(Font2DShowLine);
BENCHMARK(CharsetPrintBufferedLine);
BENCHMARK(Path2DStrokeOval);

}  // namespace
