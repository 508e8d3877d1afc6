/*
 * Holds the capability record a device fills in, the bit masks for reading it, and helpers that
 * build shader version numbers for comparison. A mask means something only against its own field:
 * 0x100 is a raster, a texture, a filter and a vertex-type bit in turn.
 */
#pragma once

#include "platform/d3d9/d3d9_device_types.h"

// Device capabilities: the fields and bits the driver and the world pipelines read.

struct D3DVSHADERCAPS2_0 {
    DWORD Caps;
    INT DynamicFlowControlDepth;
    INT NumTemps;
    INT StaticFlowControlDepth;
};

struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps2;
    DWORD DevCaps;
    DWORD RasterCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD CubeTextureFilterCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxAnisotropy;
    DWORD FVFCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    float MaxPointSize;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
    // Pixel shaders 1.x compute within plus and minus this value.
    float PixelShader1xMaxValue;
    DWORD DevCaps2;
    DWORD DeclTypes;
    DWORD NumSimultaneousRTs;
    DWORD StretchRectFilterCaps;
    D3DVSHADERCAPS2_0 VS20Caps;
};

// The high half marks the shader kind and the low half holds major and minor in a byte each, so
// (2, 0) gives 0xFFFE0200. Versions of one kind therefore compare in order with >=, provided minor
// stays below 256.
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor)
{
    return 0xFFFE0000u | major << 8 | minor;
}
// The high half differs from the vertex form, so a pixel version must be compared only with
// PixelShaderVersion: (1, 4) gives 0xFFFF0104.
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor)
{
    return 0xFFFF0000u | major << 8 | minor;
}

constexpr DWORD D3DCAPS2_CANAUTOGENMIPMAP = 0x40000000;

constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
constexpr DWORD D3DDEVCAPS_PUREDEVICE = 0x00100000;

constexpr DWORD D3DDEVCAPS2_STREAMOFFSET = 0x1;

constexpr DWORD D3DPRASTERCAPS_DITHER = 0x00000001;
constexpr DWORD D3DPRASTERCAPS_FOGVERTEX = 0x00000080;
constexpr DWORD D3DPRASTERCAPS_FOGTABLE = 0x00000100;
constexpr DWORD D3DPRASTERCAPS_WFOG = 0x00100000;

constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;
constexpr DWORD D3DPTEXTURECAPS_ALPHAPALETTE = 0x00000080;
constexpr DWORD D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x00000100;
constexpr DWORD D3DPTEXTURECAPS_CUBEMAP = 0x00000800;
constexpr DWORD D3DPTEXTURECAPS_MIPCUBEMAP = 0x00010000;

// Minifying, mip and magnifying filters take successive bytes with the same layout: point is
// 0x100, then 0x10000, then 0x01000000. The mip group has no anisotropic bit.
constexpr DWORD D3DPTFILTERCAPS_MINFPOINT = 0x00000100;
constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x00000200;
constexpr DWORD D3DPTFILTERCAPS_MINFANISOTROPIC = 0x00000400;
constexpr DWORD D3DPTFILTERCAPS_MIPFPOINT = 0x00010000;
constexpr DWORD D3DPTFILTERCAPS_MIPFLINEAR = 0x00020000;
constexpr DWORD D3DPTFILTERCAPS_MAGFPOINT = 0x01000000;
constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x02000000;
constexpr DWORD D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x04000000;

constexpr DWORD D3DFVFCAPS_PSIZE = 0x00100000;

constexpr DWORD D3DTEXOPCAPS_MODULATE2X = 0x00000010;
constexpr DWORD D3DTEXOPCAPS_MULTIPLYADD = 0x01000000;

// These are tested against DeclTypes, before a vertex declaration uses one of the packed element
// types.
constexpr DWORD D3DDTCAPS_UBYTE4 = 0x001;
constexpr DWORD D3DDTCAPS_UBYTE4N = 0x002;
constexpr DWORD D3DDTCAPS_SHORT2N = 0x004;
constexpr DWORD D3DDTCAPS_SHORT4N = 0x008;
constexpr DWORD D3DDTCAPS_DEC3N = 0x080;
constexpr DWORD D3DDTCAPS_FLOAT16_2 = 0x100;
constexpr DWORD D3DDTCAPS_FLOAT16_4 = 0x200;
