#include "presentation/cameras/camera_manager.h"

#include "base/first_use_instance.h"
#include "base/stand_in_calls.h"
#include "skel/shell_camera.h"

namespace gd {

namespace {

// Every view reaches 0.5 to each side at distance 1, on the 4:3 screens the game was made for.
constexpr float kViewWindow = 0.5f;
constexpr float kAspectRatio = 4.0f / 3.0f;

}  // namespace

CCameraManager::~CCameraManager()
{
    RecordStandInCall("CCameraManager::~CCameraManager");
    DestroyViewCamera();
    CFirstUseInstance<CCameraManager>::Forget(this);
}

void CCameraManager::ResizeViews(const SShellRect& rectangle)
{
    m_viewRectangle = rectangle;
    ShellResizeCamera(m_pViewCamera, &rectangle, kViewWindow, kAspectRatio);
}

void CCameraManager::AddView(const Vec3& position)
{
    RecordStandInCall("CCameraManager::AddView");
    m_vecViews.push_back(position);
}

bool CCameraManager::CreateViewCamera(std::int32_t width, std::int32_t height)
{
    DestroyViewCamera();
    m_pViewCamera = ShellCreateCamera(width, height, true);
    if (!m_pViewCamera) {
        return false;
    }
    const SShellRect whole{0, 0, width, height};
    ShellResizeCamera(m_pViewCamera, &whole, kViewWindow, kAspectRatio);
    return true;
}

void CCameraManager::DestroyViewCamera()
{
    ShellDestroyCamera(m_pViewCamera);
    m_pViewCamera = nullptr;
}

CCameraManager* GetCameraManager()
{
    return CFirstUseInstance<CCameraManager>::Get();
}

}  // namespace gd
