#pragma once
// The one way a level's world is cut into sectors: a square grid. Each sector is split at its middle,
// along x when it is as deep as it is wide and along z otherwise, until it is no wider and no deeper
// than the sector size; when the terrain's grid lines fall on those planes, no triangle is cut.

namespace ox {
struct World;
struct WorldImport;
struct WorldImportParameters;
}  // namespace ox

namespace gd {

// The world the engine's builder makes of the import with that partition, or null when it fails. The
// builder's default partition is back in place afterwards.
ox::World* BuildGridWorld(ox::WorldImport* import, ox::WorldImportParameters* parameters, float sectorSize);

}  // namespace gd
