#pragma once

#include "base/entity.h"
#include "base/vectors.h"

#include <vector>

namespace gd {

class CAIManagerEntity;
class CAIMidNPCEntity;
class CObjectiveVehicle;
class CWaypointGraph;

// The objective-vehicle planner: one route AI per fuel tanker in play on the manager's fuel-truck
// graph, updated in the order the tankers were handed over. A tanker keeps one AI however often it is
// put into play again; the AI is freed when the tanker is destroyed.
class CAIHighNPCEntity : public CEntity {
public:
    // The manager's road-warrior debug switch decides whether the routes draw.
    explicit CAIHighNPCEntity(const CAIManagerEntity& manager);
    ~CAIHighNPCEntity() override;
    CAIHighNPCEntity(const CAIHighNPCEntity&) = delete;
    CAIHighNPCEntity& operator=(const CAIHighNPCEntity&) = delete;

    // 7: to every route AI while the debug switch is on; 21 and 22: the name.
    bool HandleMessage(const SMessage& message) override;

    void SetWaypointGraph(CWaypointGraph* graph);
    void Update(float dt);
    // Puts the tanker into play at the fuel-truck waypoint nearest the position and starts its trip.
    void AddObjectiveVehicle(CObjectiveVehicle* vehicle, const Vec3& near);
    // Takes a destroyed tanker out of play and frees its AI; a tanker without one changes nothing.
    void RemoveObjectiveVehicle(CObjectiveVehicle* vehicle);

    CWaypointGraph* GetWaypointGraph() const { return m_pGraph; }
    const std::vector<CAIMidNPCEntity*>& GetVehicles() const { return m_Vehicles; }
    // The tanker's AI, or null.
    CAIMidNPCEntity* FindVehicleAI(const CObjectiveVehicle* vehicle) const;

private:
    std::vector<CAIMidNPCEntity*>::const_iterator FindEntry(const CObjectiveVehicle* vehicle) const;

    const CAIManagerEntity& m_manager;
    std::vector<CAIMidNPCEntity*> m_Vehicles;
    CWaypointGraph* m_pGraph = nullptr;
};

}  // namespace gd
