// Stand-in until issue 30 registers the game's engine plug-in with the level archive: it records the
// call and answers true, so that the game's attach order and its stop at a failure are real.
#include "base/stand_in_calls.h"
#include "world/world_entity.h"

namespace gd {

bool CWorldEntity::RegisterPluginExtensions()
{
    RecordStandInCall("CWorldEntity::RegisterPluginExtensions");
    return true;
}

}  // namespace gd
