// The normal-map pipelines light an object by one light: the override, else the world's first
// directional light, else the first local light tied to the object's sectors that reaches it. The
// world's ambient lights (or the ambient override) give the ambient colour. Device lighting is off:
// the shaders do the lighting.
#include "engine/core/engine_instance.h"
#include "engine/core/vector_math.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/normal_map.h"
#include "engine/world/sector_ties.h"
#include "engine/world/world.h"

namespace ox {

namespace {

struct LightChoice {
    Light* lightOverride;
    Light* ambientOverride;
    Light* light;
    D3DCOLORVALUE ambient;
};

LightChoice choice{};

void Begin()
{
    choice.light = choice.lightOverride;
    choice.ambient = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f};
    if (const Light* ambient = choice.ambientOverride) {
        choice.ambient = D3DCOLORVALUE{ambient->color.red, ambient->color.green, ambient->color.blue, 0.0f};
    }
}

// The first directional light (without a light override) and the sum of the others (without an
// ambient override).
void GlobalLights(const World* world, std::uint8_t mask)
{
    if (choice.lightOverride && choice.ambientOverride) {
        return;
    }
    bool searching = choice.lightOverride == nullptr;
    for (const ListLink* link = world->globalLights.next; link != &world->globalLights; link = link->next) {
        Light* light = LightOfWorldLink(link);
        if ((light->object.header.flags & mask) == 0) {
            continue;
        }
        if (light->object.header.subtype == kLightDirectional) {
            if (searching) {
                choice.light = light;
                searching = false;
            }
        } else if (!choice.ambientOverride) {
            choice.ambient.r += light->color.red;
            choice.ambient.g += light->color.green;
            choice.ambient.b += light->color.blue;
        }
    }
}

// The first unstamped light of the sector that reaches the sphere; every light looked at is stamped.
Light* SectorLightReaching(WorldSector* sector, const Sphere* sphere, std::uint16_t pass)
{
    for (ListLink* link = sector->lightTies.next; link != &sector->lightTies; link = link->next) {
        auto* light = LightOfSectorLink(link);
        if ((light->object.header.flags & kLightLightsAtomics) == 0 || light->stamp == pass) {
            continue;
        }
        light->stamp = pass;
        Frame* frame = LightGetFrame(light);
        const float reach = light->radius + sphere->radius;
        if (frame && reach * reach > Vector3SquaredDistance(sphere->center, FrameGetWorldMatrix(frame)->pos)) {
            return light;
        }
    }
    return nullptr;
}

}  // namespace

void NormalMapSetLights(Light* light, Light* ambient)
{
    choice.lightOverride = light;
    choice.ambientOverride = ambient;
}

Light* NormalMapCurrentLight()
{
    return choice.light;
}

D3DCOLORVALUE NormalMapCurrentAmbient()
{
    return choice.ambient;
}

void NormalMapAtomicLighting(void* object)
{
    auto* atomic = static_cast<Atomic*>(object);
    const World* world = engineInstance->currentWorld;
    Begin();
    if ((atomic->geometry->format & kGeometryLight) != 0 && world) {
        GlobalLights(world, kLightLightsAtomics);
    }
    if (!choice.light) {
        const std::uint16_t pass = ++engineInstance->lightFrame;
        const Sphere* sphere = AtomicGetWorldBoundingSphere(atomic);
        for (ListLink* tie = atomic->sectorTies.next; tie != &atomic->sectorTies; tie = tie->next) {
            if (Light* light = SectorLightReaching(SectorTieOfObjectLink(tie)->sector, sphere, pass)) {
                choice.light = light;
            }
        }
    }
    D3D9SetRenderState(D3DRS_LIGHTING, 0);
}

void NormalMapSectorLighting(void* object)
{
    auto* sector = static_cast<WorldSector*>(object);
    const World* world = engineInstance->currentWorld;
    Begin();
    if (world && (world->format & kGeometryLight) != 0) {
        GlobalLights(world, kLightLightsWorld);
    }
    if (!choice.light) {
        ++engineInstance->lightFrame;
        for (ListLink* link = sector->lightTies.next; link != &sector->lightTies; link = link->next) {
            auto* light = LightOfSectorLink(link);
            if ((light->object.header.flags & kLightLightsWorld) != 0) {
                choice.light = light;
                break;
            }
        }
    }
    D3D9SetRenderState(D3DRS_LIGHTING, 0);
}

}  // namespace ox
