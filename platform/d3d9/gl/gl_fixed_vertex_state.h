#pragma once

#include "platform/d3d9/gl/gl_fixed_vertex_program.h"
#include "platform/d3d9/null/null_device_state.h"

#include <vector>

namespace d3d9 {

// Which colours a draw's vertices carry: without one, the material colour takes its place as a source.
struct GlVertexColours {
    bool diffuse = false;
    bool specular = false;
};

// The fixed-function vertex program a draw runs. Parts that do not change the picture (lights while
// lighting is off, the generation of stages nothing reads) are left at their defaults, so that such
// draws share one program.
GlFixedVertexKey FixedVertexKey(const NullDeviceState& state, GlVertexColours colours, bool pretransformed,
                                bool pixelShader);

// Whether "ff" holds a value of the render state.
bool FixedVertexValuesRead(D3DRENDERSTATETYPE state);

// The kFixedRows rows of "ff" for the device's state; lights go to camera space through the view matrix.
void FixedVertexValues(const NullDeviceState& state, const D3DMATRIX& view, std::vector<Float4>* rows);

}  // namespace d3d9
