#pragma once
// The device material made from an engine material's surface properties, its colour and the
// geometry's lighting flags, with the ambient light colour the world pipelines keep here.

#include <cstdint>

#include "engine/core/image.h"

namespace ox {

struct D3D9SurfaceProperties {
    float ambient;
    float specular;
    float diffuse;
};

struct D3D9AmbientColour {
    float red;
    float green;
    float blue;
    float alpha;
};

// Lighting flags read here.
constexpr std::uint32_t kD3D9SurfacePrelit = 0x08;
constexpr std::uint32_t kD3D9SurfaceModulateColour = 0x40;

extern D3D9AmbientColour d3d9AmbientColour;

// Sets the material and its render states; answers 1 at once when nothing changed since the last
// call, else the success of setting the material.
int D3D9SetSurfaceProperties(const D3D9SurfaceProperties* properties, ColorRGBA colour, std::uint32_t flags);

// The next call sets everything again.
void D3D9SurfacePropertiesForget();

}  // namespace ox
