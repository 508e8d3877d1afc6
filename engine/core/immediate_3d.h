#pragma once
// Immediate-mode 3D (engine plug-in 0x40A): arrays of 3D vertices drawn without scene objects.
// Drawing is a bracket: Immediate3DTransform hands over the vertices, a matrix and flags and runs
// the transform pipeline; any number of render calls then draw primitives of the transformed
// vertices through the render pipeline of their type; Immediate3DEnd closes the bracket. The
// default pipelines are made of the driver's two nodes, reached through the engine's driver table:
// one transform pipeline, and one render pipeline shared by the five primitive types. The vertex
// array stays the caller's and must live until Immediate3DEnd.

#include <cstdint>

namespace ox {

struct Matrix;
struct Pipeline;

struct Immediate3DVertex {
    float x;
    float y;
    float z;
    float normalX;
    float normalY;
    float normalZ;
    std::uint32_t colour;  // alpha in the top byte, then red, green, blue
    float u;
    float v;
};

static_assert(sizeof(Immediate3DVertex) == 36, "immediate vertices are 36 bytes");

// Transform flags the back end reads.
constexpr std::uint32_t kImmediate3DTextured = 0x1;  // the vertices carry texture coordinates
constexpr std::uint32_t kImmediate3DOpaque = 0x2;    // every vertex is opaque
constexpr std::uint32_t kImmediate3DNoClip = 0x4;
// Added to the caller's flags by every transform.
constexpr std::uint32_t kImmediate3DTransformFlags = 0x18;

constexpr std::int32_t kImmediate3DMostVertices = 65535;
// Primitive type 6 has a pipeline slot for get and set only.
constexpr std::int32_t kImmediate3DSpareType = 6;

// The part of the state the render pipelines receive.
struct Immediate3DRenderState {
    std::uint32_t flags;
    const Matrix* matrix;  // or null
    Pipeline* pipeline;    // of the pending draw
    std::int32_t primitiveType;
    std::uint16_t* indices;   // null for a non-indexed draw
    std::int32_t indexCount;  // or vertex count of a non-indexed draw
};

// All zero outside a transform bracket; the transform pipeline receives the whole.
struct Immediate3DState {
    std::uint16_t vertexCount;
    Immediate3DVertex* vertices;
    std::int32_t stride;
    Immediate3DRenderState render;
};

constexpr int kImmediate3DRenderSlots = 6;

// The module's area in the engine instance. Render slots are in the order of types 3, 5, 4, 1, 2, 6;
// the first five defaults are one shared pipeline, the sixth has none.
struct Immediate3DModule {
    Pipeline* transformPipeline;
    Pipeline* renderPipelines[kImmediate3DRenderSlots];
    Pipeline* defaultTransformPipeline;
    Pipeline* defaultRenderPipelines[kImmediate3DRenderSlots];
    Immediate3DState state;
};

void* Immediate3DModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* Immediate3DModuleClose(void* instance, std::int32_t offset, std::int32_t size);

// The module's default pipelines, made at open and destroyed at close; 1 or 0.
int Immediate3DCreateTransformPipeline();
int Immediate3DDestroyTransformPipeline();
int Immediate3DCreateRenderPipelines();
int Immediate3DDestroyRenderPipelines();

// The bracket. More than 65535 vertices records error 50; render calls outside a bracket error 35,
// a primitive type other than 1 to 5 error 37, an index past the vertices 0x80000016.
Immediate3DVertex* Immediate3DTransform(Immediate3DVertex* vertices, std::int32_t count, const Matrix* matrix,
                                        std::uint32_t flags);
int Immediate3DEnd();
// Type 3 draws count / 3 triangles and type 1 count / 2 lines; the rest of the indices is unused.
int Immediate3DRenderIndexedPrimitive(std::int32_t type, std::uint16_t* indices, std::int32_t count);
int Immediate3DRenderPrimitive(std::int32_t type);
// Their indices come from the pipeline heap, which their draw leaves as it was.
int Immediate3DRenderTriangle(std::int32_t index1, std::int32_t index2, std::int32_t index3);
int Immediate3DRenderLine(std::int32_t index1, std::int32_t index2);

// Pipelines: null sets the default back.
Pipeline* Immediate3DGetTransformPipeline();
Pipeline* Immediate3DSetTransformPipeline(Pipeline* pipeline);
Pipeline* Immediate3DGetRenderPipeline(std::int32_t type);
Pipeline* Immediate3DSetRenderPipeline(Pipeline* pipeline, std::int32_t type);
Immediate3DState* Immediate3DGetTransformState();

}  // namespace ox
