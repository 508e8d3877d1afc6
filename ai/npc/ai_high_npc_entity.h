#pragma once
// Stand-in until the objective-vehicle planner is built: it takes the AI manager's calls, records them
// in the stand-in call list (its per-step update only counted) and drives no tanker.

#include "base/entity.h"
#include "base/vectors.h"

namespace gd {

class CObjectiveVehicle;
class CWaypointGraph;

class CAIHighNPCEntity : public CEntity {
public:
    CAIHighNPCEntity();
    ~CAIHighNPCEntity() override;

    void SetWaypointGraph(CWaypointGraph* graph);
    void Update(float dt);
    // Drops the destroyed tanker's AI.
    void RemoveObjectiveVehicle(CObjectiveVehicle* vehicle);
    // The tanker would go into play at the fuel-truck graph's waypoint nearest to the position.
    void AddObjectiveVehicle(CObjectiveVehicle* vehicle, const Vec3* near);

    CWaypointGraph* GetWaypointGraph() const { return m_pGraph; }
    int GetUpdateCount() const { return m_iUpdates; }
    float GetUpdateTime() const { return m_fUpdateTime; }

private:
    CWaypointGraph* m_pGraph = nullptr;
    int m_iUpdates = 0;
    float m_fUpdateTime = 0.0f;
};

}  // namespace gd
