/*
 * Keeps the list of views and a pointer to the current one, which is either null or an element of
 * that list; code that deletes a view must therefore reset the pointer too. The three add methods
 * set up a view and hand it to Add, selections move only the pointer, and the update, the shake
 * and the camera query all go through it. Messages drive the update and the clearing.
 */
#include "presentation/cameras/camera_manager.h"

#include "base/first_use_instance.h"
#include "base/message.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_neighbours.h"

#include <algorithm>
#include <new>

namespace gd {

CCameraManager::~CCameraManager()
{
    CFirstUseInstance<CCameraManager>::Forget(this);
}

bool CCameraManager::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgInitialise:
        return true;
    case kMsgReleaseCamera:
    // Both messages end in the same Clear; the second to arrive finds an empty list and has
    // nothing left to delete.
    case kMsgShutdown:
        Clear();
        return true;
    case kMsgUpdate:
        UpdateCurrentView(message.FloatArgument());
        return true;
    default:
        return CEntity::HandleMessage(message);
    }
}

void CCameraManager::AddView(const Vec3& position)
{
    CCameraEntity* view = new (std::nothrow) CCameraEntity();
    if (view) {
        view->CreateCamera(GetCameraWorld().GetEngineWorld(), position);
        Add(view);
    }
}

void CCameraManager::AddVehicleView(CEntity* vehicle)
{
    CCameraEntity* view = new (std::nothrow) CCameraEntity();
    if (view) {
        view->FollowVehicle(vehicle);
        Add(view);
    }
}

void CCameraManager::AddKorvathView(CEntity* tank)
{
    CCameraEntity* view = new (std::nothrow) CCameraEntity();
    if (view) {
        view->FollowKorvath(tank);
        Add(view);
    }
}

void CCameraManager::Add(CCameraEntity* view)
{
    // Also covers the case after RemoveViewsOf took the current view: the next view added takes
    // its place.
    if (!m_pCurrentView) {
        m_pCurrentView = view;
    }
    m_vecViews.push_back(view);
}

bool CCameraManager::TrySelect(std::size_t index)
{
    CCameraEntity* view = m_vecViews[index];
    SCameraTarget reading;
    // The null test must come first, since the target is dereferenced for the reading. A view
    // without a target, or with one the world does not know, is refused like a dead one.
    if (!view->pTarget || !GetCameraWorld().ReadTarget(*view->pTarget, &reading) || !reading.bAlive) {
        return false;
    }
    m_pCurrentView = view;
    view->bDebugText = true;
    return true;
}

void CCameraManager::SelectNextView()
{
    SelectAlong(true);
}

void CCameraManager::SelectPreviousView()
{
    SelectAlong(false);
}

void CCameraManager::SelectAlong(bool forward)
{
    const std::size_t count = m_vecViews.size();
    if (count < 2) {
        return;
    }
    const auto current = std::find(m_vecViews.begin(), m_vecViews.end(), m_pCurrentView);
    // Without a current view the walk goes from the first view and visits every one: forward it
    // comes back to the first view last, backward it starts at the last view.
    const bool hasCurrent = current != m_vecViews.end();
    const std::size_t from = hasCurrent ? static_cast<std::size_t>(current - m_vecViews.begin()) : 0;
    const std::size_t steps = hasCurrent ? count - 1 : count;
    for (std::size_t step = 1; step <= steps; ++step) {
        // With four views and the second current, forward tries indices 2, 3, 0 and backward 0, 3,
        // 2. Adding count before subtracting step keeps the unsigned index from wrapping below
        // zero.
        if (TrySelect(forward ? (from + step) % count : (from + count - step) % count)) {
            return;
        }
    }
}

void CCameraManager::SelectViewOfVehicle(CInputVehicle* vehicle)
{
    CEntity* local = GetCameraWorld().GetLocalVehicle();
    if (vehicle && local) {
        SelectViewOfEntity(local);
    }
}

bool CCameraManager::SelectViewOfEntity(const CEntity* entity)
{
    // Checked before the search so that, when two views follow the entity, the current one stays
    // instead of giving way to the first in the list.
    if (m_pCurrentView && m_pCurrentView->pTarget == entity) {
        return true;
    }
    for (CCameraEntity* view : m_vecViews) {
        if (view->pTarget == entity) {
            m_pCurrentView = view;
            view->bDebugText = true;
            return true;
        }
    }
    return false;
}

bool CCameraManager::RemoveViewsOf(const CEntity* entity)
{
    bool removed = false;
    for (auto view = m_vecViews.begin(); view != m_vecViews.end();) {
        if ((*view)->pTarget != entity) {
            ++view;
            continue;
        }
        if (*view == m_pCurrentView) {
            m_pCurrentView = nullptr;
        }
        delete *view;
        // erase returns the place of the following view, so this branch must not advance the
        // iterator itself.
        view = m_vecViews.erase(view);
        removed = true;
    }
    return removed;
}

void CCameraManager::ResizeViews(const SShellRect& rectangle)
{
    for (CCameraEntity* view : m_vecViews) {
        view->SetViewWindow(rectangle);
    }
}

void CCameraManager::UpdateCurrentView(float dt)
{
    if (m_pCurrentView) {
        m_pCurrentView->Update(dt);
    }
}

void CCameraManager::Clear()
{
    for (CCameraEntity* view : m_vecViews) {
        view->ReleaseCamera();
        delete view;
    }
    m_vecViews.clear();
    m_pCurrentView = nullptr;
}

void CCameraManager::ShakeCurrentView(float impulse)
{
    if (m_pCurrentView) {
        // A new impulse replaces the value set before; the two do not add up here.
        m_pCurrentView->fShakeImpulse = impulse;
    }
}

bool CCameraManager::CurrentViewFollows(const CEntity* entity) const
{
    return m_pCurrentView && entity && m_pCurrentView->pTarget == entity;
}

ox::Camera* CCameraManager::GetViewCamera() const
{
    return m_pCurrentView ? m_pCurrentView->pCamera : nullptr;
}

CCameraManager* GetCameraManager()
{
    return CFirstUseInstance<CCameraManager>::Get();
}

}  // namespace gd
