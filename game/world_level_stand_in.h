#pragma once

// What the game asks of the world entity to run a level, until the world entity does it itself: the
// world's "running" flag stands for the level-loaded flag, a preload marks the level the scripts
// loaded as running. Frame calls are counted.
namespace gd {

class CWorldEntity;

namespace world_level {

bool HasLevel(const CWorldEntity& world);
void Update(CWorldEntity& world, float dt);
void Render(CWorldEntity& world, float dt);
void PreloadResources(CWorldEntity& world);

int GetUpdateCount();
int GetRenderCount();

}  // namespace world_level
}  // namespace gd
