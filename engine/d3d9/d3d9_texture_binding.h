#pragma once
// Binding rasters and textures on texture stages, with the filter table of the engine's filter modes.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Raster;
struct Texture;

struct D3D9FilterEntry {
    D3DTEXTUREFILTERTYPE minMag;
    D3DTEXTUREFILTERTYPE mip;
};

// Engine filter modes 0 to 6; adding 7 gives the anisotropic twin.
constexpr std::uint32_t kD3D9FilterModeCount = 14;
constexpr std::uint32_t kD3D9AnisotropicFilterStep = 7;
extern const D3D9FilterEntry kD3D9FilterTable[kD3D9FilterModeCount];

bool D3D9IsAddressingMode(DWORD mode);

// Binds the raster (or none); on stage 0 the raster's alpha decides blending. 0 for a stage beyond 7.
int D3D9SetRaster(Raster* raster, DWORD stage);
Raster* D3D9GetRaster(DWORD stage);
// The texture's filter mode and addressing, then its raster. A filter mode outside the table or an
// addressing mode outside 1-4 (a broken file) is not sent; the raster is bound all the same.
int D3D9SetTexture(const Texture* texture, DWORD stage);

// Sends the stage's addressing when it differs from the mirror.
void D3D9SetStageAddressing(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD mode);

}  // namespace ox
