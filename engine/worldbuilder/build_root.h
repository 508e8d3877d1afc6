#pragma once
// The root sector of a build: the import's vertices, cleared of what the parameters leave out, and
// one polygon per triangle; and the conditioning that may come first.

#include "engine/worldbuilder/build_sector.h"
#include "engine/worldbuilder/world_import.h"
#include "engine/worldbuilder/world_import_parameters.h"

namespace ox {

// Null with {0x181, out of memory}.
BuildSector* BuildRootSector(const WorldImport* import, const WorldImportParameters* parameters);

// A conditioned copy of the import when the parameters ask for normals or the hook, else the import
// itself; null with the error recorded.
WorldImport* BuildConditionedImport(WorldImport* import, const WorldImportParameters* parameters);

}  // namespace ox
