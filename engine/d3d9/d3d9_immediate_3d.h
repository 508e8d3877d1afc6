#pragma once
// Immediate-mode 3D on the device: the two pipeline nodes the core builds its immediate pipelines
// of, and the index buffer and vertex declarations they draw with. The instance node keeps the
// transform state it was handed; the submit node draws from it, unlit, through the rotating dynamic
// vertex buffers, and falls back to drawing from the caller's memory whenever a buffer cannot be
// used, so that a submit never fails.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct PipelineExecutionParams;
struct PipelineNode;
struct PipelineNodeDefinition;

constexpr UINT kD3D9Immediate3DIndexCapacity = 65535;
// Short indexed batches no longer than their vertices are expanded instead of indexed.
constexpr UINT kD3D9Immediate3DMostExpandedIndices = 8;
constexpr UINT kD3D9Immediate3DTexturedStride = 24;
constexpr UINT kD3D9Immediate3DPlainStride = 16;

struct D3D9Immediate3DBuffers {
    IDirect3DIndexBuffer9* indices;
    UINT indexPosition;                                // in indices
    IDirect3DVertexDeclaration9* fullDeclaration;      // the caller's 36-byte vertices
    IDirect3DVertexDeclaration9* texturedDeclaration;  // position, colour, texture coordinates
    IDirect3DVertexDeclaration9* plainDeclaration;     // position, colour
    bool made;
    bool remakeAfterReset;
};

extern D3D9Immediate3DBuffers d3d9Immediate3D;

// Made when the core builds its default immediate pipelines and released when it destroys them; 0
// when one cannot be made, with nothing left made.
int D3D9Immediate3DCreateBuffers();
void D3D9Immediate3DDestroyBuffers();
// Around a device reset: released, and made again only when they existed before it.
void D3D9Immediate3DReleaseForReset();
void D3D9Immediate3DRestoreAfterReset();

PipelineNodeDefinition* D3D9GetImmInstanceNode();
PipelineNodeDefinition* D3D9GetSubmitNoLightNode();
// Both answer 1.
int D3D9ImmInstanceNodeBody(PipelineNode* node, const PipelineExecutionParams* params);
int D3D9SubmitNoLightNodeBody(PipelineNode* node, const PipelineExecutionParams* params);

}  // namespace ox
