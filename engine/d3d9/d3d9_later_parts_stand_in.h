#pragma once
// Stands in for the native textures and the immediate-mode 3D back end of the driver until they are
// built. Each call is recorded in order and answers what a test scripts (success by default).
// Rasters and textures are read through installable access functions (the driver installs the
// native raster view at start); with none installed a raster has no device texture and no alpha,
// and a texture has no raster.

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Raster;
struct Texture;

enum class D3D9StandInCall {
    Immediate3DCreateBuffers,
    Immediate3DDestroyBuffers,
    Count,
};

struct D3D9StandInRecord {
    std::vector<D3D9StandInCall> calls;
    int results[static_cast<int>(D3D9StandInCall::Count)];
};

// The record; the reset clears the calls and makes every answer 1.
D3D9StandInRecord& D3D9LaterPartsStandIn();
void D3D9LaterPartsStandInReset();

int D3D9Immediate3DCreateBuffers();
void D3D9Immediate3DDestroyBuffers();

// The part of a native raster's extension that the state cache and the bindings read.
struct D3D9RasterExtension {
    IDirect3DBaseTexture9* texture;
    std::int32_t paletteIndex;  // -1: no palette
    std::uint8_t hasAlpha;
    std::uint8_t cube;
    std::uint8_t face;  // the cube face a render target draws into
};

struct D3D9TextureAccess {
    Raster* (*raster)(const Texture* texture);
    // Bits 0-7 the filter mode, 8-11 addressing U, 12-15 addressing V.
    std::uint32_t (*filterAddressing)(const Texture* texture);
};

// Null removes the installed function.
void D3D9SetRasterExtensionAccess(const D3D9RasterExtension* (*access)(const Raster* raster));
// Null for a null raster or when no access is installed.
const D3D9RasterExtension* D3D9GetRasterExtension(const Raster* raster);
void D3D9SetTextureAccess(const D3D9TextureAccess* access);
const D3D9TextureAccess* D3D9GetTextureAccess();

}  // namespace ox
