#pragma once

#include "ai/korvath/kor_team_records.h"
#include "base/entity.h"
#include "base/vectors.h"
#include "world/spline_path.h"

#include <cstdint>
#include <vector>

namespace gd {

class CAIHighKorEntity;
class CAILowKorDrive;
class CKorvathTank;
class CWaypointGraph;

enum EKorTankGoal : std::int32_t {
    kTankRoam = 0,
    kTankTarget = 1,
};

// The route of the Korvath tank: in roam mode towards the first path location the scripts gave, in
// target mode to the waypoint nearest a building the planner chose, where it stops. Routes are planned
// on the manager's current Korvath graph and followed by a look-ahead point that moves 10 units along
// the route per update while the tank is within 50 units of it.
class CAIMidKorEntity : public CEntity {
public:
    explicit CAIMidKorEntity(CAIHighKorEntity& planner);
    ~CAIMidKorEntity() override;

    // Puts the tank into play where it stands, turned 90 degrees about y; it waits for a location.
    void Init(CKorvathTank* tank);
    void Update(float t);
    void SetGoal(EKorTankGoal goal, SKorResource* resource);
    void AddPathLocation(int id, const Vec3& position);
    void RemovePathLocations(int id);

    EKorTankGoal GetGoal() const { return m_eGoal; }
    SKorResource* GetTarget() const { return m_pTarget; }
    int GetDestination() const { return m_iDestination; }
    const CWaypointGraph* GetGraph() const { return m_pGraph; }
    const CSplinePath& GetPath() const { return m_Path; }
    const std::vector<SKorPathLocation>& GetPathLocations() const { return m_PathLocations; }
    const Vec3& GetSteerPoint() const { return m_vSteerPoint; }
    float GetPathParam() const { return m_fPathParam; }
    CAILowKorDrive* GetDrive() const { return m_pDrive; }
    CKorvathTank* GetTank() const { return m_pTank; }

private:
    void PlanTo(int destination);
    // Whether the tank stands within the follow distance of the road from the start waypoint to the
    // route's next waypoint.
    bool IsOnFirstLeg(int start, int destination) const;
    void ReplanToFirstLocation();
    void OnPathEnd();
    void FollowPath();
    void SteerAt(const Vec3& point);
    // Whether the graph can answer a route; without one the tank stops where it is.
    bool HasWaypoints() const;

    CAIHighKorEntity& m_planner;
    CSplinePath m_Path;
    CWaypointGraph* m_pGraph = nullptr;
    EKorTankGoal m_eGoal = kTankRoam;
    SKorResource* m_pTarget = nullptr;
    CAILowKorDrive* m_pDrive = nullptr;
    CKorvathTank* m_pTank = nullptr;
    int m_iDestination = -1;
    std::vector<SKorPathLocation> m_PathLocations;
    Vec3 m_vSteerPoint;
    float m_fPathParam = 0.0f;
};

}  // namespace gd
