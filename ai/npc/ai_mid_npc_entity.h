#pragma once

#include "base/entity.h"
#include "base/vectors.h"
#include "world/spline_path.h"

namespace gd {

class CAILowNPCDrive;
class CObjectiveVehicle;
class CWaypointGraph;

// The route of one fuel tanker on the fuel-truck graph: its first destination is a way out of the
// depot it starts at, chosen away from the Korvath tank; at each arrival the level script names the
// next destination. A look-ahead point moves 10 units along the route per update while the tanker is
// within 30 units of it, and the drive steers for that point.
class CAIMidNPCEntity : public CEntity {
public:
    // The waypoints of the depots' ways out, which only a graph of at least 58 waypoints has.
    static constexpr int kDepotAWayOut = 3;
    static constexpr int kDepotASecondWayOut = 51;
    static constexpr int kDepotBWayOut = 33;
    static constexpr int kDepotBSecondWayOut = 57;
    static constexpr int kDepotGraphSize = 58;

    explicit CAIMidNPCEntity(CWaypointGraph* graph);
    ~CAIMidNPCEntity() override;
    CAIMidNPCEntity(const CAIMidNPCEntity&) = delete;
    CAIMidNPCEntity& operator=(const CAIMidNPCEntity&) = delete;

    // 7: handled, nothing drawn; 21 and 22: the name.
    bool HandleMessage(const SMessage& message) override;

    void Init(CObjectiveVehicle* vehicle);
    // Puts the tanker into play at the waypoint as the class and plans its first trip.
    void SpawnAtWaypoint(int waypoint, int type);
    // A destination outside the graph keeps the current one, with a warning.
    void PlanTo(int destination);
    // Follows the route while the tanker is alive.
    void Update(float t);

    int GetDestination() const { return m_iDestination; }
    CObjectiveVehicle* GetVehicle() const { return m_pVehicle; }
    CAILowNPCDrive* GetDrive() const { return m_pDrive; }
    const CSplinePath& GetPath() const { return m_Path; }
    const Vec3& GetSteerPoint() const { return m_vSteerPoint; }
    float GetPathParam() const { return m_fPathParam; }

private:
    // The way out of the depot nearer the point, on the side away from the tank.
    int FirstDestination(const Vec3& from) const;
    // The level script's next destination.
    void NextDestination();
    void SteerAt(const Vec3& point);

    int m_iDestination = -1;
    CAILowNPCDrive* m_pDrive = nullptr;
    CObjectiveVehicle* m_pVehicle = nullptr;
    CSplinePath m_Path;
    Vec3 m_vSteerPoint;
    float m_fPathParam = 0.0f;
    CWaypointGraph* m_pGraph = nullptr;
};

}  // namespace gd
