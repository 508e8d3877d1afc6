#pragma once
// The engine on gl with the scene objects, the normal-map and the material-effects plug-ins, a camera
// at the origin looking along +z, and a square of two triangles facing it at distance 4 whose
// pixels the tests compute from the formulas of the shaders and texture stages that draw it.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/frame.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/core/texture_read.h"
#include "engine/d3d9/tests/display/gl_camera_picture_fixture.h"
#include "engine/world/atomic.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/geometry.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/material_effects.h"
#include "engine/world/normal_map.h"
#include "engine/world/world_plugin.h"

namespace ox::testing {

constexpr float kSquareDistance = 4.0f;
constexpr float kSquareHalf = 2.0f;

class EffectsPictureTest : public GlCameraPictureTest {
protected:
    explicit EffectsPictureTest(const char* windowClass) : GlCameraPictureTest(windowClass) {}

    bool OpenEngine(HWND window) override
    {
        EngineSetDriver(D3D9GetEngineDriver());
        EngineOpenParams params{window};
        return EngineInit(nullptr, 0, 0x400000) == 1 && WorldPluginAttach() && NormalMapPluginAttach() &&
               MaterialEffectsPluginAttach() && EngineOpen(&params) == 1 && EngineStart() == 1;
    }

    void SetUp() override
    {
        GlCameraPictureTest::SetUp();
        m_dictionary = TextureDictionaryCreate();
        TextureDictionarySetCurrent(m_dictionary);
        m_material = MaterialCreate();
        m_atomicFrame = FrameCreate();
    }

    void TearDown() override
    {
        NormalMapSetLights(nullptr, nullptr);
        if (m_atomic) {
            AtomicDestroy(m_atomic);
        }
        for (Light* light : m_lights) {
            Frame* frame = LightGetFrame(light);
            LightSetFrame(light, nullptr);
            LightDestroy(light);
            FrameDestroy(frame);
        }
        if (m_material) {
            MaterialDestroy(m_material);
        }
        if (m_atomicFrame) {
            FrameDestroy(m_atomicFrame);
        }
        if (m_dictionary) {
            TextureDictionaryDestroy(m_dictionary);
        }
        GlCameraPictureTest::TearDown();
    }

    // A texture of one colour (RGBA bytes), named, in the test's dictionary.
    Texture* SolidTexture(const char* name, ColorRGBA colour)
    {
        Image* image = ImageCreate(4, 4, 32);
        ImageAllocatePixels(image);
        for (std::int32_t y = 0; y < 4; ++y) {
            auto* row = reinterpret_cast<ColorRGBA*>(ImageRow(image, y));
            for (std::int32_t x = 0; x < 4; ++x) {
                row[x] = colour;
            }
        }
        Raster* raster = TextureRasterFromImage(image, kRasterTypeTexture);
        Texture* texture = TextureCreate(raster);
        TextureSetName(texture, name);
        TextureDictionaryAddTexture(m_dictionary, texture);
        return texture;
    }

    // The square facing the camera (normal -z), texture coordinates 0 to 1 across it, drawn by the
    // atomic through the pipeline; tangents are asked for.
    void MakeSquare(std::uint32_t flags, Pipeline* pipeline)
    {
        Geometry* geometry = GeometryCreate(4, 2, flags | kGeometryPositions | kGeometryTextured | kGeometryNormals);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int v = 0; v < 4; ++v) {
            geometry->morphTargets[0].positions[v] =
                Vector3{corners[v][0] * kSquareHalf, corners[v][1] * kSquareHalf, kSquareDistance};
            geometry->morphTargets[0].normals[v] = Vector3{0.0f, 0.0f, -1.0f};
            geometry->texCoords[0][v] = TexCoords{(corners[v][0] + 1) / 2, (1 - corners[v][1]) / 2};
            if ((flags & kGeometryPrelit) != 0) {
                geometry->prelitColors[v] = m_prelit;
            }
        }
        GeometryTriangleSetVertexIndices(geometry, &geometry->triangles[0], 0, 2, 1);
        GeometryTriangleSetMaterial(geometry, &geometry->triangles[0], m_material);
        GeometryTriangleSetVertexIndices(geometry, &geometry->triangles[1], 1, 2, 3);
        GeometryTriangleSetMaterial(geometry, &geometry->triangles[1], m_material);
        MorphTargetCalcBoundingSphere(&geometry->morphTargets[0], &geometry->morphTargets[0].boundingSphere);
        GeometryUnlock(geometry);
        GeometrySetDynamicParts(geometry, kPartTangents);
        m_atomic = AtomicCreate();
        AtomicSetGeometry(m_atomic, geometry, 0);
        GeometryDestroy(geometry);
        AtomicSetFrame(m_atomic, m_atomicFrame);
        m_atomic->pipeline = pipeline;
    }

    // A light on a frame of its own turned about y by the angle, then placed.
    Light* MakeLight(std::int32_t type, float yDegrees, Vector3 position, LightColor colour, float radius = 0.0f)
    {
        Light* light = LightCreate(type);
        Frame* frame = FrameCreate();
        const Vector3 yAxis{0.0f, 1.0f, 0.0f};
        FrameRotate(frame, &yAxis, yDegrees, 0);
        FrameTranslate(frame, &position, 1);
        LightSetFrame(light, frame);
        LightSetColor(light, &colour);
        LightSetRadius(light, radius);
        m_lights.push_back(light);
        return light;
    }

    // The colour at the middle of the square.
    D3DCOLOR DrawCentre()
    {
        BeginFrame();
        AtomicRenderDefault(m_atomic);
        const std::vector<D3DCOLOR> frame = EndFrame();
        return Pixel(frame, kSide / 2, kSide / 2);
    }

    TextureDictionary* m_dictionary = nullptr;
    Material* m_material = nullptr;
    Frame* m_atomicFrame = nullptr;
    Atomic* m_atomic = nullptr;
    std::vector<Light*> m_lights;
    std::uint32_t m_prelit = 0xFFFFFFFFu;
};

// The 8-bit value of a colour channel.
inline int Byte(float value)
{
    return static_cast<int>(value * 255.0f + 0.5f);
}

inline D3DCOLOR Rgb(float red, float green, float blue)
{
    return static_cast<D3DCOLOR>(Byte(red) << 16 | Byte(green) << 8 | Byte(blue));
}

}  // namespace ox::testing
