#pragma once

#include <cstddef>
#include <string>

// The image file names of the HUD and of the menus' selection and loading screens, in one table that
// every source shares, so that a name is spelled once.
namespace gd {

enum EHudImage : std::size_t {
    kHudImageLightSpawn,
    kHudImageLightSpawnSelected,
    kHudImageMediumSpawn,
    kHudImageMediumSpawnSelected,
    kHudImageMediumSpawnDisabled,
    kHudImageHeavySpawn,
    kHudImageHeavySpawnSelected,
    kHudImageHeavySpawnDisabled,
    kHudImageMapBarrels,
    kHudImageMapBarrelsBurning,
    kHudImageMapBarrelsCaptured,
    kHudImageSpawnBar,
    kHudImageFuelDepotLoading,
    kHudImageKorvathLoading,
    kHudImageTankersLoading,
    kHudImageMapBack,
    kHudImageAlly,
    kHudImageNpc,
    kHudImagePlayer,
    kHudImageDrone,
    kHudImageKorvath,
    kHudImageMask,
    kHudImageRedBar,
    kHudImageBlueBar,
    kHudImagePanel,
    kHudImageNorthArrow,
    kHudImageKorvathArrow,
    kHudImageCrosshair,
    kHudImageProgressBarOutline,
    kHudImageProgressBar,
    kHudImageSpanner,
    kHudImageEnterSpawn,
    kHudImageDamageBar,
    kHudImageDamageBarOutline,
    kHudImageMapLegend,
    kHudImageCount,
};

const std::string& GetHudImageName(EHudImage image);

}  // namespace gd
