#include "presentation/cameras/camera_manager.h"

#include "game/first_use_instance.h"
#include "game/stand_in_calls.h"

namespace gd {

CCameraManager::~CCameraManager()
{
    RecordStandInCall("CCameraManager::~CCameraManager");
    CFirstUseInstance<CCameraManager>::Forget(this);
}

void CCameraManager::ResizeViews(const SShellRect& rectangle)
{
    m_viewRectangle = rectangle;
}

void CCameraManager::AddView(const Vec3& position)
{
    RecordStandInCall("CCameraManager::AddView");
    m_vecViews.push_back(position);
}

CCameraManager* GetCameraManager()
{
    return CFirstUseInstance<CCameraManager>::Get();
}

}  // namespace gd
