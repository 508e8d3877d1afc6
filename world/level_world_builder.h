#pragma once
// Builds a level's world from images, for tools: nothing in the game calls it. The terrain is a
// square height image (a power of two, at least 256 pixels wide) laid over the level box, cut into
// cells of 128 pixels; each cell becomes one world sector carrying five terrain meshes of the game's
// engine plug-in, mesh i with 2^(7 - i) quads per side. Mesh i takes its vertex colours from layer
// image i; the material map chooses each cell's texture among those found.

#include "engine/core/bounding_box.h"

#include <string>

namespace ox {
struct World;
}  // namespace ox

namespace gd {

struct SLevelWorldSource {
    std::string heightImagePath;  // grey levels from the box's lowest y (0) to its highest (255)
    std::string layerBaseName;    // layer images base + "0" to "4" + ".png", the height image's size
    std::string materialMapPath;  // the level definition's strMaterialMapPath
    std::string textureBaseName;  // textures base + "0" to "9", up to the first that is missing
    ox::BoundingBox box;          // as wide in x as in z
};

// The world, its sectors with their records, its frame made and its sectors drawn by distance; null
// when the plug-in is not registered, the box or an image does not qualify, or the build fails.
ox::World* BuildLevelWorld(const SLevelWorldSource& source);

}  // namespace gd
