/*
 * Flips the AI manager's debug-line switches; the manager is fetched before authority is asked, so
 * a press can create it without toggling anything.
 */
#include "ai/ai_debug_keys.h"

#include "ai/ai_manager_entity.h"

namespace gd {

void CAIDebugKeys::ToggleRoadWarriorLines()
{
    CAIManagerEntity* manager = GetAIManager();
    if (manager && m_hasAuthority()) {
        manager->ToggleShowRWLines();
    }
}

void CAIDebugKeys::ToggleKorvathLines()
{
    CAIManagerEntity* manager = GetAIManager();
    if (manager && m_hasAuthority()) {
        manager->ToggleShowKorvathLines();
    }
}

}  // namespace gd
