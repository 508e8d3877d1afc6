#pragma once
// Pixel shaders kept as assembly text in the program, made into device shaders when a module opens
// and released when it closes.

#include "platform/d3d9/d3d9.h"

namespace ox {

// The assembled and created shader, or null when the text does not assemble or the device refuses.
IDirect3DPixelShader9* PixelShaderFromText(const char* text);
// Releases each shader made and empties its slot.
void PixelShadersRelease(IDirect3DPixelShader9** shaders, int count);

}  // namespace ox
