#include "presentation/cameras/camera_manager.h"

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/raster.h"
#include "game/first_use_instance.h"
#include "game/stand_in_calls.h"

namespace gd {

CCameraManager::~CCameraManager()
{
    RecordStandInCall("CCameraManager::~CCameraManager");
    DestroyViewCamera();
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

bool CCameraManager::CreateViewCamera(std::int32_t width, std::int32_t height)
{
    DestroyViewCamera();
    m_pViewCamera = ox::CameraCreate();
    if (!m_pViewCamera) return false;
    ox::Frame* frame = ox::FrameCreate();
    if (frame) ox::FramedObjectSetFrame(&m_pViewCamera->object, frame);
    m_pViewCamera->frameBuffer = ox::RasterCreate(width, height, 0, ox::kRasterTypeCamera);
    m_pViewCamera->depthBuffer = ox::RasterCreate(width, height, 0, ox::kRasterTypeZBuffer);
    if (frame && m_pViewCamera->frameBuffer && m_pViewCamera->depthBuffer) return true;
    DestroyViewCamera();
    return false;
}

void CCameraManager::DestroyViewCamera()
{
    if (!m_pViewCamera) return;
    if (ox::Frame* frame = ox::CameraGetFrame(m_pViewCamera)) {
        ox::FramedObjectSetFrame(&m_pViewCamera->object, nullptr);
        ox::FrameDestroy(frame);
    }
    if (m_pViewCamera->frameBuffer) ox::RasterDestroy(m_pViewCamera->frameBuffer);
    if (m_pViewCamera->depthBuffer) ox::RasterDestroy(m_pViewCamera->depthBuffer);
    ox::CameraDestroy(m_pViewCamera);
    m_pViewCamera = nullptr;
}

CCameraManager* GetCameraManager()
{
    return CFirstUseInstance<CCameraManager>::Get();
}

}  // namespace gd
