/*
 * Maps an EHudImage value to its file name by plain array lookup, so that the enum and the table
 * have to change together.
 */
#include "presentation/hud/hud_image_names.h"

#include <array>

namespace gd {

namespace {

// Entries follow the order of EHudImage: kHudImageMapBack is 15 and finds "mapback.png". A missing
// entry would shift the later names and leave an empty string at the end.
const std::array<std::string, kHudImageCount> kNames{
    "L_Spawn.png",
    "L_Spawn_Selected.png",
    "M_Spawn.png",
    "M_Spawn_Selected.png",
    "M_Spawn_Disabled.png",
    "H_Spawn.png",
    "H_Spawn_Selected.png",
    "H_Spawn_Disabled.png",
    "mapbarrels.png",
    "mapbarrelsburning.png",
    "MapBarrelsCaptured.png",
    "spawn-bar.png",
    "Fueldepot-LDSCR.png",
    "Korvath-LDSCR.png",
    "Tankers-LDSCR.png",
    "mapback.png",
    "ally.png",
    "npc.png",
    "player.png",
    "drone.png",
    "korvath.png",
    "mask.png",
    "redbar.png",
    "blubar.png",
    "hud.png",
    "northarrow.png",
    "korvatharrow.png",
    "crosshair.png",
    "progressbarol.png",
    "progressbar.png",
    "spanner.png",
    "enterspawn.png",
    "damagebar.png",
    "damagebarol.png",
    "igmapleg.png",
};

}  // namespace

// The index is not checked; kHudImageCount itself lies past the end.
const std::string& GetHudImageName(EHudImage image)
{
    return kNames[image];
}

}  // namespace gd
