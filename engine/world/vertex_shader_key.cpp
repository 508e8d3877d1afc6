// The vertex-shader key of an atomic or a world sector: what its vertices hold and what the draw
// must do to them, the light counts and the effect mode being the caller's.
#include "engine/core/engine_instance.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/geometry.h"
#include "engine/world/vertex_shader_cache.h"
#include "engine/world/world.h"

namespace ox {

namespace {

// The number of texture-coordinate sets starts at bit 4 of k1, so two sets give 2 << 4 = 0x20.
constexpr std::uint8_t kSetsShift = 4;

void AtomicKey(Atomic* atomic, VertexShaderKey* key)
{
    const Geometry* geometry = atomic->geometry;
    const Interpolator& interpolator = atomic->interpolator;
    // Morphing needs two different targets and a blend factor other than zero. At position 0 the
    // factor is 0 and the unmorphed key is kept.
    if (geometry->morphTargetCount > 1 && interpolator.startMorphTarget != interpolator.endMorphTarget &&
        interpolator.position * interpolator.recipTime != 0.0f) {
        key->k2 |= kKeyMorph;
    }
    key->k1 |= static_cast<std::uint8_t>(geometry->texCoordSetCount << kSetsShift);
    if ((geometry->format & kGeometryPrelit) != 0) {
        key->k2 |= kKeyPrelit;
    }
    if ((geometry->format & kGeometryNormals) != 0) {
        key->k2 |= kKeyNormals;
        Frame* frame = AtomicGetFrame(atomic);
        // Normals may lose unit length in two ways: the geometry has dynamic parts, or the frame's
        // world matrix scales them. An atomic without a frame is judged by the first test alone.
        if ((GeometryGetDynamicParts(geometry) & kPartsAll) != 0 ||
            (frame && WorldMatrixScalesNormals(FrameGetWorldMatrix(frame)))) {
            key->k2 |= kKeyRenormalise;
        }
    }
}

void SectorKey(std::uint32_t format, VertexShaderKey* key)
{
    // The two-set flag is tested first, so it decides the count when both texture flags are set.
    if ((format & kGeometryTextured2) != 0) {
        key->k1 |= 2 << kSetsShift;
    } else if ((format & kGeometryTextured) != 0) {
        key->k1 |= 1 << kSetsShift;
    }
    if ((format & kGeometryPrelit) != 0) {
        key->k2 |= kKeyPrelit;
    }
    if ((format & kGeometryNormals) != 0) {
        key->k2 |= kKeyNormals;
    }
}

}  // namespace

VertexShaderKey* VertexShaderKeyFromObject(void* object, std::int32_t objectType, VertexShaderKey* key)
{
    *key = VertexShaderKey{0, 0, 0, 0};
    // Stays 0 for a sector when no world is current; the key then carries fog bits at most.
    std::uint32_t format = 0;
    if (objectType == kInstanceOwnerAtomic) {
        auto* atomic = static_cast<Atomic*>(object);
        AtomicKey(atomic, key);
        // The object is read only for an atomic. A sector's key comes from the current world's
        // format, so that world must be current before the call.
        format = atomic->geometry->format;
    } else if (const World* world = engineInstance->currentWorld) {
        format = world->format;
        SectorKey(format, key);
    }
    if ((format & kGeometryModulateMaterialColor) != 0) {
        key->k2 |= kKeyModulate;
    }
    DWORD fog = 0;
    D3D9GetRenderState(D3DRS_FOGENABLE, &fog);
    // The fog type is recorded only while fog is enabled, so draws without fog share one key
    // whatever type was last set.
    if (fog != 0) {
        std::uint32_t type = 0;
        D3D9GetEngineRenderState(kEngineStateFogType, &type);
        key->k3 |= static_cast<std::uint8_t>(type & kKeyFogMask);
    }
    return key;
}

}  // namespace ox
