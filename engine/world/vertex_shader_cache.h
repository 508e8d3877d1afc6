#pragma once
// The vertex-shader cache of the generated shaders, made with the default atomic pipeline and
// released with it.

namespace ox {

// Empties the cache and chooses the shader profile.
void VertexShaderCacheInit();
// Releases every cached shader and empties the cache.
void VertexShaderCacheRelease();

}  // namespace ox
