/*
 * Logs the two buffer calls in one shared record, answers them from it, and holds the installed
 * raster and texture access functions. Until something is installed, lookups fall back to null or
 * to functions that report nothing.
 */
#include "engine/d3d9/d3d9_later_parts_stand_in.h"

namespace ox {

namespace {

// Filled at static initialisation so that the answers are 1 before anyone calls the reset; plain
// zeroing would make them failures.
D3D9StandInRecord record = [] {
    D3D9StandInRecord fresh{};
    for (int& result : fresh.results) {
        result = 1;
    }
    return fresh;
}();

const D3D9RasterExtension* (*rasterAccess)(const Raster*) = nullptr;

Raster* NoRaster(const Texture*)
{
    return nullptr;
}

std::uint32_t NoFilterAddressing(const Texture*)
{
    return 0;
}

constexpr D3D9TextureAccess kNoTextureAccess{&NoRaster, &NoFilterAddressing};
const D3D9TextureAccess* textureAccess = &kNoTextureAccess;

int Answer(D3D9StandInCall call)
{
    record.calls.push_back(call);
    return record.results[static_cast<int>(call)];
}

}  // namespace

D3D9StandInRecord& D3D9LaterPartsStandIn()
{
    return record;
}

void D3D9LaterPartsStandInReset()
{
    record.calls.clear();
    for (int& result : record.results) {
        result = 1;
    }
}

int D3D9Immediate3DCreateBuffers()
{
    return Answer(D3D9StandInCall::Immediate3DCreateBuffers);
}

void D3D9Immediate3DDestroyBuffers()
{
    Answer(D3D9StandInCall::Immediate3DDestroyBuffers);
}

void D3D9SetRasterExtensionAccess(const D3D9RasterExtension* (*access)(const Raster* raster))
{
    rasterAccess = access;
}

const D3D9RasterExtension* D3D9GetRasterExtension(const Raster* raster)
{
    return raster != nullptr && rasterAccess != nullptr ? rasterAccess(raster) : nullptr;
}

void D3D9SetTextureAccess(const D3D9TextureAccess* access)
{
    // The pointer is never null, so callers can use it without a check; a null install puts the
    // empty functions back.
    textureAccess = access != nullptr ? access : &kNoTextureAccess;
}

const D3D9TextureAccess* D3D9GetTextureAccess()
{
    return textureAccess;
}

}  // namespace ox
