#pragma once

#include "ai/roadwarrior/rw_project.h"
#include "base/entity.h"
#include "base/vectors.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gd {

class CAIHighKorEntity;
class CAIManagerEntity;
class CAIMidRWEntity;
class CRoadWarrior;
class CSpawnPoint;
class CStaticEntity;
class CVehicle;
class CWaypointGraph;

// The road-warrior planner: one bot per computer-driven car, brought back into play at the least used
// building, named from a pool the scripts fill, and the scripts' projects, of which each start cycle
// starts at most one: the one of highest priority that can be staffed. Projects live in a list whose
// nodes never move, so a script's completion event may create or reprioritise projects while the
// planner walks them. The planner keeps the class each bot was spawned as: a dead car has lost its own.
class CAIHighRWEntity : public CEntity {
public:
    // The manager's road-warrior debug switch decides what draws; its Korvath planner says who sees whom.
    explicit CAIHighRWEntity(const CAIManagerEntity& manager);
    ~CAIHighRWEntity() override;
    CAIHighRWEntity(const CAIHighRWEntity&) = delete;
    CAIHighRWEntity& operator=(const CAIHighRWEntity&) = delete;

    // 7: every bot's state line while the debug switch is on; 21 and 22: the name.
    bool HandleMessage(const SMessage& message) override;

    void SetWaypointGraph(CWaypointGraph* graph);
    void Update(float dt);
    void DrawDebug();
    void CreateProject(const std::string& name, int priority, EProjectType type);
    // To the last project created; false, with a warning, before any.
    bool AddProjectIdentity(EProjectIdentity identity, EVehicleClass vehicleClass, EIdentityAction action,
                            EActionTarget actionTarget, EIdentityTarget identityTarget);
    // The first project of the name: its priority moves, kept within 0..100; pushed below 0 an active
    // project fails.
    void ModifyProjectPriority(const std::string& name, int change);
    void AddName(const std::string& name);
    // A bot for the car, named from the pool; a car that has a bot already is not added again.
    void AddBot(CRoadWarrior* vehicle);
    // Gives a bot's car to a joining player: the first bot without a project, else the last. The answer
    // is the car's index in the world's road-warrior list, -1 without bots.
    int ReleaseBot();
    // Takes back the car of a player who left: a bot for it as AddBot gives, and a car out of play put
    // into play at once as the spawn cycle puts one, rather than after the dead bots before it.
    void ReturnBot(CRoadWarrior* vehicle);
    // A missile is gone: every bot's shooter drops it.
    void ForgetTarget(const CStaticEntity* missile);
    // A shooter saw a threat to the car: its bot flees.
    void ReportThreat(CVehicle* vehicle, const Vec3& position, float radius);
    // Sends the nearest free light bot to a damaged heavy car or tanker, once until it is cleared.
    void SendHelpToVehicle(CVehicle* vehicle);
    // The bookkeeping of a destroyed bot car.
    void RemoveDeadVehicle(CRoadWarrior* vehicle);
    void OnBotArrived(CAIMidRWEntity* bot);
    void OnFollowedEntityLost(CAIMidRWEntity* bot);

    CWaypointGraph* GetWaypointGraph() const { return m_pGraph; }
    const CAIHighKorEntity* GetKorvathPlanner() const;
    const std::list<SRWProject>& GetProjects() const { return m_projects; }
    const std::vector<CAIMidRWEntity*>& GetBots() const { return m_bots; }
    // The class the bot of the car was last spawned as; -1 for none.
    std::int32_t GetSpawnedClass(const CRoadWarrior* vehicle) const;
    int GetBotCount(std::int32_t vehicleClass) const;
    int GetSpawnUseCount(const CSpawnPoint* spawnPoint) const;
    const std::vector<std::string>& GetNamePool() const { return m_names; }

private:
    void StartNextProject();
    bool StartProject(SRWProject& project);
    // The bot staffing identity k, for a follow target; null when it names no bot chosen yet.
    CVehicle* FollowTarget(const SRWProject& project, std::size_t identity) const;
    // The destination waypoint of a go-to identity, near the goal when the target names no place.
    int Destination(EActionTarget target, const Vec3& goal) const;
    CAIMidRWEntity* FindNearestIdleBot(std::int32_t vehicleClass, const Vec3& position) const;
    void ManageProjects(float t);
    void CompleteProject(SRWProject& project, bool success);
    // The spawn cycle's step: the first dead bot into play.
    void SpawnBot();
    void PutIntoPlay(CAIMidRWEntity& bot);
    std::int32_t ChooseSpawnClass();
    std::int32_t& BotCount(std::int32_t vehicleClass);
    // Lowers the count of the class the bot was spawned as, once.
    void ForgetSpawnedClass(const CAIMidRWEntity* bot);
    // Fails the project of which the bot is the first bot; takes any other bot out of its project.
    void LeaveProject(CAIMidRWEntity* bot);
    CAIMidRWEntity* FindBot(const CVehicle* vehicle) const;

    const CAIManagerEntity& m_manager;
    std::list<SRWProject> m_projects;
    SRWProject* m_pLastProject = nullptr;
    std::vector<CAIMidRWEntity*> m_bots;  // owned
    std::map<const CAIMidRWEntity*, std::int32_t> m_spawnedClass;
    // Bots put into play as light, medium and heavy; they may go below 0 and are only compared with 3.
    std::int32_t m_iBotCounts[3] = {0, 0, 0};
    CWaypointGraph* m_pGraph = nullptr;
    std::vector<std::string> m_names;
    std::map<const CSpawnPoint*, int> m_spawnUses;
    float m_fSpawnProjectsDelay = 0.0f;
    float m_fManageProjectsDelay = 0.0f;
    float m_fSpawnDelay = 0.0f;
    float m_fProjectWaitTime = 0.0f;
    float m_fProjectPatrolTime = 0.0f;
    float m_fIdleCycles = 0.0f;
    float m_fSpawnTimer = 0.0f;
    float m_fSpawnProjectsTimer = 0.0f;
    float m_fManageTimer = 0.0f;
};

}  // namespace gd
