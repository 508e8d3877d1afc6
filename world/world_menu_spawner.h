#pragma once

#include "presentation/ui/ui_entity.h"

// The menus' hold on the level until the menus are built: the local car, light class, at the first
// activated plain building, the scripts' "BeginGame", and whether the world has a level.
namespace gd {

class CWorldMenuSpawner : public CMenuSpawner {
public:
    bool SpawnLocalCar() override;
    void BeginGame() override;
    bool HasLevel() const override;
};

}  // namespace gd
