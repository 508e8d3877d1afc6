#pragma once

#include "base/entity.h"
#include "base/input_neighbours.h"
#include "base/vectors.h"
#include "skel/shell_events.h"

#include <vector>

namespace ox {
struct Camera;
}

namespace gd {

class CCameraEntity;

// The one entity that owns the game's views, in the order they were added, and knows the current
// one. The level load, the world, the AI and the input's debug keys add, select and remove views
// through it (it is the input's camera neighbour); the rest of the game reads the current view. Its
// views come and go with the level: Clear deletes them, the destructor only frees the list.
class CCameraManager : public CEntity, public CInputCameras {
public:
    ~CCameraManager() override;

    // 0: nothing to do; 2 and 3 clear the views; 10 updates the current view by the float argument;
    // 21 and 22 the name; every other id: false.
    bool HandleMessage(const SMessage& message) override;

    // A view on the level's world placed at the position, following the vehicle, or following the
    // Korvath tank; the first view added to a manager without a current view becomes current.
    void AddView(const Vec3& position);
    void AddVehicleView(CEntity* vehicle);
    void AddKorvathView(CEntity* tank);

    // The next (previous) view in list order, wrapping, whose target lives becomes current; nothing
    // changes with fewer than two views or when no other view follows a live target.
    void SelectNextView() override;
    void SelectPreviousView() override;
    // The input's third debug key: the view of the local player's vehicle.
    void SelectViewOfVehicle(CInputVehicle* vehicle) override;
    // The first view following the entity, alive or not, becomes current; true at once when the
    // current view follows it, false (nothing changed) when no view does.
    bool SelectViewOfEntity(const CEntity* entity);
    // Deletes every view following the entity, before the entity goes; when the current view was one
    // of them there is no current view until a selection or a new view makes one. False when none was
    // removed.
    bool RemoveViewsOf(const CEntity* entity);

    void ResizeViews(const SShellRect& rectangle);
    // The current view's motion; nothing without one.
    void UpdateCurrentView(float dt);
    // Every view releases its camera and is deleted; no view is current.
    void Clear();

    // Contact damage to the local player's vehicle shakes the current view, when there is one.
    void ShakeCurrentView(float impulse);

    CCameraEntity* GetCurrentView() const { return m_pCurrentView; }
    // The current view follows the entity.
    bool CurrentViewFollows(const CEntity* entity) const;
    // The current view's camera: what the level is drawn through; null without one.
    ox::Camera* GetViewCamera() const;
    const std::vector<CCameraEntity*>& GetViews() const { return m_vecViews; }

private:
    void Add(CCameraEntity* view);
    // The walk of the two selections, in list order or against it.
    void SelectAlong(bool forward);
    // The view at that place of the list when its target lives: it becomes current.
    bool TrySelect(std::size_t index);

    std::vector<CCameraEntity*> m_vecViews;
    CCameraEntity* m_pCurrentView = nullptr;
};

// The camera manager, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CCameraManager* GetCameraManager();

}  // namespace gd
