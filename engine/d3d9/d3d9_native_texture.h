#pragma once
// Native textures: the body of a dictionary's native-texture chunk (type 21), the texture's raster
// exactly as the device holds it, level by level with the device's row pitch.

#include <cstdint>

namespace ox {

// Standard function 25 (out 32-bit length, texture, -): 1 and the body's length.
int D3D9NativeTextureStandardGetSize(void* out, void* in, std::int32_t argument);
// Standard function 26 (stream, out texture, chunk length): 1 and a new texture, or 0 and none.
int D3D9NativeTextureStandardRead(void* out, void* in, std::int32_t chunkLength);
// Standard function 27 (stream, texture, chunk length): 1, or 0 when a write or a level lock fails.
int D3D9NativeTextureStandardWrite(void* out, void* in, std::int32_t chunkLength);

}  // namespace ox
