/*
 * Runs the 2D toolkit on a live engine with null video output and records what it draws. A draw
 * passes through two pipelines of one node each: the transform node fills a pending record, and
 * the render node completes a copy and appends it to the shared list that TakeDraws hands over.
 * The raster comes from a hook on the device's render state function, so a texture set before a
 * draw shows up in its record. SetUp swaps in the recorders before the toolkit opens, and TearDown
 * takes them out before the engine stops.
 */
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"

#include <cstdlib>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/pipeline.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/core/vector.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/world/world_plugin.h"

namespace ox::test {

namespace {

std::vector<RecordedDraw> draws;
// The latest transform, waiting for its render; several renders after one transform each copy the
// same vertices and matrix.
RecordedDraw transformed;
std::uintptr_t currentRaster = 0;
// The device's own state function, saved in SetUp so that KeepState can forward to it and TearDown
// can put it back.
int (*driverSetState)(std::int32_t, void*) = nullptr;

int RecordTransform(PipelineNode*, const PipelineExecutionParams* params)
{
    const auto* state = static_cast<const Immediate3DState*>(params->data);
    // Starting from an empty record keeps type, indices and raster of an earlier draw out of this
    // one.
    transformed = RecordedDraw{};
    transformed.vertices.assign(state->vertices, state->vertices + state->vertexCount);
    transformed.matrix = *state->render.matrix;
    transformed.flags = state->render.flags;
    return 1;
}

int RecordRender(PipelineNode*, const PipelineExecutionParams* params)
{
    const auto* render = static_cast<const Immediate3DRenderState*>(params->data);
    RecordedDraw draw = transformed;
    draw.type = render->primitiveType;
    // A primitive drawn without indices leaves the list empty.
    if (render->indices != nullptr) {
        draw.indices.assign(render->indices, render->indices + render->indexCount);
    }
    draw.raster = currentRaster;
    draws.push_back(draw);
    return 1;
}

// Notes the texture raster and passes the state on, so the device still sees each change.
int KeepState(std::int32_t state, void* value)
{
    if (state == kEngineStateTextureRaster) {
        currentRaster = reinterpret_cast<std::uintptr_t>(value);
    }
    return driverSetState != nullptr ? driverSetState(state, value) : 1;
}

PipelineNodeDefinition transformNode{"RecordTransform", &RecordTransform};
PipelineNodeDefinition renderNode{"RecordRender", &RecordRender};
Pipeline* transformPipeline = nullptr;
Pipeline* renderPipeline = nullptr;

Pipeline* OneNode(PipelineNodeDefinition* definition)
{
    Pipeline* pipeline = PipelineCreate();
    PipelineLock(pipeline);
    PipelineAddNodes(pipeline, nullptr, definition, nullptr);
    PipelineUnlock(pipeline);
    return pipeline;
}

}  // namespace

void Toolkit2DTest::SetUp()
{
    draws.clear();
    currentRaster = 0;
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    // The environment variable above is set before the driver is handed over and the engine starts
    // up.
    EngineSetDriver(D3D9GetEngineDriver());
    ASSERT_EQ(EngineInit(nullptr, 0, 0x400000), 1);
    ASSERT_TRUE(WorldPluginAttach());
    EngineOpenParams params{nullptr};
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    driverSetState = engineInstance->deviceRecord.setRenderState;
    engineInstance->deviceRecord.setRenderState = &KeepState;
    transformPipeline = OneNode(&transformNode);
    renderPipeline = OneNode(&renderNode);
    Immediate3DSetTransformPipeline(transformPipeline);
    // Lists and strips share one pipeline, as RecordRender reads the primitive type from its
    // parameters.
    Immediate3DSetRenderPipeline(renderPipeline, kPrimitiveTriangleList);
    Immediate3DSetRenderPipeline(renderPipeline, kPrimitiveTriangleStrip);
    m_dictionary = TextureDictionaryCreate();
    TextureDictionarySetCurrent(m_dictionary);
    // Both the raster and the view window are 4:3, so pixels are square: 2 * 0.5 / 640 and 2 *
    // 0.375 / 480 are both 0.0015625.
    m_camera = MakeCamera(640, 480, 0.5f, 0.375f);
    ASSERT_EQ(Toolkit2DOpen(m_camera), 1);
    // The result is dropped: the call takes away an error left by the steps above, so a test
    // starts without one.
    TakeError();
}

void Toolkit2DTest::TearDown()
{
    Toolkit2DClose();
    // The immediate mode lets go of the pipelines before they are destroyed, as does the engine of
    // the current dictionary below.
    Immediate3DSetTransformPipeline(nullptr);
    Immediate3DSetRenderPipeline(nullptr, kPrimitiveTriangleList);
    Immediate3DSetRenderPipeline(nullptr, kPrimitiveTriangleStrip);
    PipelineDestroy(transformPipeline);
    PipelineDestroy(renderPipeline);
    TextureDictionarySetCurrent(nullptr);
    TextureDictionaryDestroy(m_dictionary);
    // The list includes m_camera, since MakeCamera adds each camera it makes; the frame buffers
    // were made there too and go first.
    for (Camera* camera : m_cameras) {
        if (camera->frameBuffer != nullptr) {
            RasterDestroy(camera->frameBuffer);
        }
        CameraDestroy(camera);
    }
    m_cameras.clear();
    engineInstance->deviceRecord.setRenderState = driverSetState;
    EngineStop();
    EngineClose();
    EngineTerm();
}

Camera* Toolkit2DTest::MakeCamera(std::int32_t width, std::int32_t height, float wx, float wy)
{
    Camera* camera = CameraCreate();
    // The toolkit reads only the frame buffer's size, so any raster of that size serves.
    camera->frameBuffer = RasterCreate(width, height, 0, kRasterTypeNormal);
    const Vector2 window{wx, wy};
    CameraSetViewWindow(camera, &window);
    m_cameras.push_back(camera);
    return camera;
}

Texture* Toolkit2DTest::MakeTexture(const char* name, std::int32_t width, std::int32_t height)
{
    Texture* texture = TextureCreate(RasterCreate(width, height, 0, kRasterTypeTexture));
    TextureSetName(texture, name);
    TextureDictionaryAddTexture(m_dictionary, texture);
    return texture;
}

EngineError Toolkit2DTest::TakeError()
{
    EngineError error{0, kErrorNone};
    ErrorGet(&error);
    return error;
}

std::vector<RecordedDraw> Toolkit2DTest::TakeDraws()
{
    std::vector<RecordedDraw> taken;
    // The swap hands over the records without copying them and leaves the shared list empty.
    taken.swap(draws);
    return taken;
}

Vector3 Toolkit2DTest::Place(const RecordedDraw& draw, const Immediate3DVertex& vertex)
{
    const Vector3 in{vertex.x, vertex.y, vertex.z};
    Vector3 out;
    Vector3TransformPoint(&out, &in, &draw.matrix);
    return out;
}

// The fixture keeps no hold on the font, so it is the caller's to destroy.
Font2D* MakeTwoGlyphFont(Texture* first, Texture* second, std::uint32_t secondCode)
{
    Font2D* font = Font2DCreate();
    font->kind = kFont2DBitmap;
    font->draw = &Font2DDrawBitmap;
    font->height = 16.0f;
    font->baseline = 0.25f;
    TextureSlotHold(&font->textures[0], first);
    TextureSlotHold(&font->textures[1], second);
    *Font2DAddGlyph(font) = Font2DGlyph{0.5f, first, 0.0f, 0.0f, 0.25f, 1.0f, nullptr, 0};
    *Font2DAddGlyph(font) = Font2DGlyph{1.0f, second, 0.5f, 0.0f, 1.0f, 1.0f, nullptr, 1};
    const std::uint32_t codes[2] = {'a', secondCode};
    const std::int16_t glyphs[2] = {0, 1};
    // Code 'a' leads to glyph 0 and secondCode to glyph 1, the order in which the glyphs were
    // added.
    Font2DSetCodes(font, codes, glyphs, 2);
    return font;
}

}  // namespace ox::test
