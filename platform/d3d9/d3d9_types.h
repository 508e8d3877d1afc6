#pragma once

#include "platform/win32/win32_types.h"

#include <cstdint>

// Scalar types, result codes and small records shared by every part of the graphics layer. Values
// are the platform's own: the driver's tables and files depend on them.

using ULONG = std::uint32_t;
using INT = int;
using FLOAT = float;
using D3DCOLOR = DWORD;

constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}

constexpr HRESULT MakeD3DError(DWORD code)
{
    return static_cast<HRESULT>(0x88760000u | code);
}

constexpr HRESULT D3D_OK = 0;
// A success that says the device will not generate the mip levels of this format.
constexpr HRESULT D3DOK_NOAUTOGEN = 0x0876086F;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DError(380);
constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeD3DError(540);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3DError(2150);
constexpr HRESULT D3DERR_DEVICELOST = MakeD3DError(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DError(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DError(2154);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeD3DError(2155);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DError(2156);

struct D3DVECTOR {
    float x, y, z;
};

struct D3DCOLORVALUE {
    float r, g, b, a;
};

struct D3DRECT {
    LONG x1, y1, x2, y2;
};

struct D3DMATRIX {
    float m[4][4];
};

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

// Present calls take a dirty region the layer never reads; only null is passed.
struct RGNDATA;
