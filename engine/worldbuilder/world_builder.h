#pragma once
// Building an engine world, or a single geometry, from an import. A build first checks every
// triangle's indices (null, no error, for one out of range), conditions the geometry when the
// parameters ask for it, then partitions it with the installed strategies (the default selector and
// a terminator that never stops when none are installed), repairs the T-junctions the splits leave
// and packs each leaf into a world sector. One build runs at a time; the import stays the caller's,
// and every working record is freed before the build returns, also when the progress function
// ends it.

#include "engine/world/geometry.h"
#include "engine/world/world.h"
#include "engine/worldbuilder/world_import.h"
#include "engine/worldbuilder/world_import_parameters.h"

namespace ox {

World* WorldImportCreateWorld(WorldImport* import, WorldImportParameters* parameters);
Geometry* WorldImportCreateGeometry(WorldImport* import, WorldImportParameters* parameters);

}  // namespace ox
