#include "ai/ai_manager_entity.h"

#include "base/first_use_instance.h"
#include "base/stand_in_calls.h"

namespace gd {

CAIManagerEntity::~CAIManagerEntity()
{
    RecordStandInCall("CAIManagerEntity::~CAIManagerEntity");
    CFirstUseInstance<CAIManagerEntity>::Forget(this);
}

CAIManagerEntity* GetAIManager()
{
    return CFirstUseInstance<CAIManagerEntity>::Get();
}

}  // namespace gd
