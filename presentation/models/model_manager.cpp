#include "presentation/models/model_manager.h"

#include "base/stand_in_calls.h"

namespace gd {

void CModelManager::ReleaseAll()
{
    RecordStandInCall("CModelManager::ReleaseAll");
}

CModelManager& GetModelManager()
{
    static CModelManager manager;
    return manager;
}

}  // namespace gd
