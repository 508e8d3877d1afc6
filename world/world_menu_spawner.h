#pragma once

#include "presentation/ui/ui_entity.h"

// The spawn menu's hold on the level until the menus are built: the local car, light class, at the
// first activated plain building, and the scripts' "BeginGame".
namespace gd {

class CWorldMenuSpawner : public CMenuSpawner {
public:
    bool SpawnLocalCar() override;
    void BeginGame() override;
};

}  // namespace gd
