#pragma once

#include "platform/d3d9/gl/gl_api.h"
#include "platform/d3d9/gl/gl_fixed_vertex_program.h"
#include "platform/d3d9/gl/gl_shader_translation.h"
#include "platform/d3d9/null/ref_counted.h"

#include <map>
#include <tuple>
#include <vector>

namespace d3d9 {

// A linked OpenGL program and where its inputs and uniforms are.
struct GlProgram {
    GLuint name = 0;  // 0 when the pair did not link: draws with it draw nothing
    struct Input {
        GlShaderInput declared;
        GLuint location;
    };
    std::vector<Input> inputs;
    GLint clipConversion = -1;
    GLint vertexConstants = -1;
    UINT vertexConstantCount = 0;
    GLint pixelConstants = -1;
    UINT pixelConstantCount = 0;
    // The fixed-function vertex program's "ff".
    GLint fixedValues = -1;
    UINT fixedRowCount = 0;
    // The device's stamps when the constants and fixed-function values were last uploaded to this program.
    unsigned vertexStamp = ~0u;
    unsigned pixelStamp = ~0u;
    unsigned fixedStamp = ~0u;
};

// The programs of one device: one per vertex half (a vertex shader, or without one the fixed-function
// vertex program of a key), pixel shader (or none: OpenGL's fixed-function fragments), cube-map stages
// and fog kind, linked on first use and kept. An entry holds references to its shaders; entries whose
// shaders nothing else holds any more are deleted before the next link.
class GlProgramCache {
public:
    explicit GlProgramCache(float pixelMaxValue) : m_pixelMaxValue(pixelMaxValue) {}
    ~GlProgramCache();
    GlProgramCache(const GlProgramCache&) = delete;
    GlProgramCache& operator=(const GlProgramCache&) = delete;

    // fixed: the fixed-function vertex program's key, read when vertex is null.
    GlProgram& Find(IDirect3DVertexShader9* vertex, const GlFixedVertexKey& fixed, IDirect3DPixelShader9* pixel,
                    DWORD cubeStages, GlFogKind fog);
    unsigned LinkCount() const { return m_links; }

private:
    using Key = std::tuple<IDirect3DVertexShader9*, GlFixedVertexKey, IDirect3DPixelShader9*, DWORD, GlFogKind>;
    struct Entry {
        Ref<IDirect3DVertexShader9> vertex;
        Ref<IDirect3DPixelShader9> pixel;
        GlProgram program;
    };

    void DropUnheld();
    GlProgram Link(IDirect3DVertexShader9* vertex, const GlFixedVertexKey& fixed, IDirect3DPixelShader9* pixel,
                   DWORD cubeStages, GlFogKind fog);

    float m_pixelMaxValue;
    std::map<Key, Entry> m_entries;
    unsigned m_links = 0;
};

}  // namespace d3d9
