#include "world/trigger_manager.h"

#include "base/stand_in_calls.h"

namespace gd {

void CTriggerManager::Clear()
{
    RecordStandInCall("CTriggerManager::Clear");
}

CTriggerManager& GetTriggerManager()
{
    static CTriggerManager triggers;
    return triggers;
}

}  // namespace gd
