#pragma once
// The all-in-one pipelines: the built-in default atomic and world-sector pipelines, each one node
// that finds or builds the object's instanced record, lights it with fixed-function device lights,
// sets the world transform and draws every mesh with the texture stages it needs. The node keeps
// four callback slots (instance, reinstance, lighting, render) that other plug-ins building their
// own pipelines from the same definitions may replace.

#include <cstdint>

#include "engine/core/image.h"
#include "engine/world/instanced_geometry.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

struct Pipeline;
struct PipelineNode;
struct PipelineNodeDefinition;
struct Light;
struct Material;
struct Matrix;

using LightingCallback = void (*)(void* object);
using RenderCallback = void (*)(InstancedGeometry* record, void* object, std::int32_t objectType, std::uint32_t flags);

// The private data of every all-in-one node.
struct AllInOneCallbacks {
    InstanceCallback instance;
    ReinstanceCallback reinstance;
    LightingCallback lighting;
    RenderCallback render;
};

PipelineNodeDefinition* D3D9GetAtomicAllInOneNode();
PipelineNodeDefinition* D3D9GetWorldSectorAllInOneNode();

PipelineNode* AllInOneNodeSetInstanceCallback(PipelineNode* node, InstanceCallback callback);
InstanceCallback AllInOneNodeGetInstanceCallback(PipelineNode* node);
PipelineNode* AllInOneNodeSetReinstanceCallback(PipelineNode* node, ReinstanceCallback callback);
ReinstanceCallback AllInOneNodeGetReinstanceCallback(PipelineNode* node);
PipelineNode* AllInOneNodeSetLightingCallback(PipelineNode* node, LightingCallback callback);
LightingCallback AllInOneNodeGetLightingCallback(PipelineNode* node);
PipelineNode* AllInOneNodeSetRenderCallback(PipelineNode* node, RenderCallback callback);
RenderCallback AllInOneNodeGetRenderCallback(PipelineNode* node);

// A pipeline of the one all-in-one node, of the kind and owner word given; null when it cannot be
// made. The plug-ins that replace the node's callbacks build theirs through it too.
Pipeline* AllInOnePipelineBuild(PipelineNodeDefinition* definition, std::int32_t kind, std::uint32_t ownerWord);
// Destroys the pipeline, when there is one, and empties its slot.
void AllInOnePipelineDiscard(Pipeline*& pipeline);

// The built-in pipelines, made when the worlds module opens (atomic first) and destroyed when it
// closes (sector first); a failure destroys what was made.
int AtomicAllInOnePipelineCreate();
int WorldSectorAllInOnePipelineCreate();
void AtomicAllInOnePipelineDestroy();
void WorldSectorAllInOnePipelineDestroy();
bool AllInOnePipelinesCreate();
void AllInOnePipelinesDestroy();

// True when the world matrix has neither the normalised nor the identity flag and one of its right,
// up and at rows has a squared length outside [0.9, 1.1].
bool WorldMatrixScalesNormals(const Matrix* matrix);

// The node bodies.
int AtomicAllInOneNodeBody(PipelineNode* node, const struct PipelineExecutionParams* params);
int WorldSectorAllInOneNodeBody(PipelineNode* node, const struct PipelineExecutionParams* params);

// The instance callbacks.
int AtomicAllInOneInstance(void* object, InstancedGeometry* record, int reinstance);
int AtomicAllInOneReinstance(void* object, InstancedGeometry* record, InstanceCallback instance);
int WorldSectorAllInOneInstance(void* object, InstancedGeometry* record, int reinstance);

// The lighting callbacks and the light state they keep.
void AtomicAllInOneLighting(void* object);
void WorldSectorAllInOneLighting(void* object);
// Forgets every device-light index and set, and reads the device's active-light limit.
void AllInOneLightStateInitialise();
void AllInOneLightStateFree();
// The light driver data (plug-in 0x505 on lights): device index and attenuation; false when the
// registration failed.
bool LightDriverDataAttach();
Light* LightSetAttenuation(Light* light, const float attenuation[3]);
const Light* LightGetAttenuation(const Light* light, float attenuation[3]);
// The device-light index of a light, -1 before it was first set.
std::int32_t LightGetDeviceIndex(const Light* light);

// The fixed-function render callback, and the clipping switch it shares with other pipelines.
void AllInOneRender(InstancedGeometry* record, void* object, std::int32_t objectType, std::uint32_t flags);
void AllInOneSetClipping(void* object, std::int32_t objectType);

// What the render callbacks of pipelines built from these nodes share.
// The stage's colour operation and its two arguments, its alpha ones, or both the same.
void AllInOneColourOp(DWORD stage, D3DTEXTUREOP op, DWORD argument1, DWORD argument2);
void AllInOneAlphaOp(DWORD stage, D3DTEXTUREOP op, DWORD argument1, DWORD argument2);
void AllInOneStageOps(DWORD stage, D3DTEXTUREOP op, DWORD argument1, DWORD argument2);
DWORD AllInOneColourWord(ColorRGBA colour);
bool AllInOneOpaqueWhite(ColorRGBA colour);
bool AllInOneTextureHasAlpha(const Material* material);
// The index buffer, streams and declaration of the record.
void AllInOneBindRecord(const InstancedGeometry* record);
// Draws the mesh with whatever vertex shader is bound; AllInOneDrawMesh binds the mesh's first.
void AllInOneDrawPrimitives(const InstancedGeometry* record, const MeshDraw& mesh);
void AllInOneDrawMesh(const InstancedGeometry* record, const MeshDraw& mesh);

}  // namespace ox
