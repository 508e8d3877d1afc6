// Stand-in for the vertex-shader cache until the vertex-shader generator exists; the generator's
// cache replaces this file. Nothing is generated yet, so there is nothing to empty or release.
#include "engine/world/vertex_shader_cache.h"

namespace ox {

void VertexShaderCacheInit() {}

void VertexShaderCacheRelease() {}

}  // namespace ox
