/*
 * Keeps the road-warrior bots in play and assigns them to projects. Update runs three timers,
 * which revive one dead bot, start one project and check the active ones, and then updates the
 * bots. StartProject links a project and its bots in both directions, and CompleteProject undoes
 * the links before it tells the script. The first bot of a project stands for the whole: its
 * arrival, loss or success decides the outcome. Cars enter and leave through AddBot, ReturnBot,
 * ReleaseBot and RemoveDeadVehicle, which keep the class counts in step with the bots.
 */
#include "ai/roadwarrior/ai_high_rw_entity.h"

#include "ai/ai_manager_entity.h"
#include "ai/roadwarrior/ai_low_rw_shoot.h"
#include "ai/roadwarrior/ai_mid_rw_entity.h"
#include "ai/waypoint_graph.h"
#include "base/message.h"
#include "platform/crt/random.h"
#include "presentation/cameras/camera_manager.h"
#include "script/script_call.h"
#include "skel/shell_report.h"
#include "world/korvath_tank.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace gd {

namespace {

constexpr int kMostBotsOfAClass = 3;
constexpr int kLimitedChoiceOdds = 10;
constexpr int kUnlimitedChoiceRoll = 1;
constexpr int kUnlimitedClasses = 3;
// The starting minimum of the search for the least used spawn point, so a point must have fewer
// uses than this to be chosen.
constexpr int kUnusedSpawnPoint = 100000;
// Bots 10,000 units or more away are never chosen.
constexpr float kFarthestIdleBotSq = 100000000.0f;
constexpr std::int64_t kHighestPriority = 100;
// Any value but zero marks a project's clock as running, so it starts slightly above zero.
constexpr float kTimerStarted = 0.1f;
constexpr const char* kNoName = "NoNameAI";
constexpr const char* kDeadName = "DeadAI";

// The names of the spawn points that go-to targets 1 to 6 name.
const char* const kTargetSpawnPoints[] = {
    "spawnpoint_objective0", "spawnpoint_objective1", "spawnpoint_light0",
    "spawnpoint_light1",     "spawnpoint_medium0",    "spawnpoint_heavy0",
};

// Class 2 counts as heavy, 1 as medium, any other as light.
std::size_t CountIndex(std::int32_t vehicleClass)
{
    // The class values double as indexes into m_iBotCounts.
    return vehicleClass == kVehicleClassHeavy    ? kVehicleClassHeavy
           : vehicleClass == kVehicleClassMedium ? kVehicleClassMedium
                                                 : kVehicleClassLight;
}

const CSpawnPoint* FindSpawnPointNamed(const char* name)
{
    const CSpawnPoint* found = nullptr;
    for (const CSpawnPoint* spawn : GetWorld()->spawnPoints) {
        if (spawn && spawn->GetNameRef() == name) {
            // The search goes on after a match, so the last spawn point of that name wins.
            found = spawn;
        }
    }
    return found;
}

}  // namespace

CAIHighRWEntity::CAIHighRWEntity(const CAIManagerEntity& manager) : m_manager(manager)
{
    SetName("CAIHighRWEntity");
    // The script is asked once, here; values it would give later have no effect on this planner.
    m_fSpawnProjectsDelay = CallScriptFunction<float>("GetRWSpawnProjectsDelay");
    m_fManageProjectsDelay = CallScriptFunction<float>("GetRWManageProjectsDelay");
    m_fSpawnDelay = CallScriptFunction<float>("GetRWSpawnDelay");
    m_fProjectWaitTime = CallScriptFunction<float>("GetRWProjectWaitTime");
    m_fProjectPatrolTime = CallScriptFunction<float>("GetRWProjectPatrolTime");
    m_fIdleCycles = CallScriptFunction<float>("GetRWSpawnProjectsIdle");
}

CAIHighRWEntity::~CAIHighRWEntity()
{
    // The bots are owned here, their cars are not.
    for (CAIMidRWEntity* bot : m_bots) {
        delete bot;
    }
}

bool CAIHighRWEntity::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgDebugStatus) {
        if (m_manager.GetShowRWLines()) {
            const SMessage plain{kMsgDebugStatus, nullptr, nullptr};
            for (CAIMidRWEntity* bot : m_bots) {
                bot->HandleMessage(plain);
            }
        }
        return true;
    }
    return CEntity::HandleMessage(message);
}

const CAIHighKorEntity* CAIHighRWEntity::GetKorvathPlanner() const
{
    return m_manager.GetHighKor();
}

void CAIHighRWEntity::SetWaypointGraph(CWaypointGraph* graph)
{
    m_pGraph = graph;
    std::fill(std::begin(m_iBotCounts), std::end(m_iBotCounts), 0);
}

void CAIHighRWEntity::Update(float dt)
{
    m_fSpawnTimer += dt;
    if (m_fSpawnTimer >= m_fSpawnDelay) {
        SpawnBot();
        // Starting from zero drops the overshoot: with a delay of 2, a timer at 2.3 loses 0.3. A
        // long update therefore spawns one bot, not several.
        m_fSpawnTimer = 0.0f;
    }
    m_fSpawnProjectsTimer += dt;
    if (m_fSpawnProjectsTimer >= m_fSpawnProjectsDelay) {
        // Idle cycles hold back projects but not spawning: with 3 of them, the first project may
        // start when the timer runs out for the fourth time.
        if (m_fIdleCycles > 0.0f) {
            m_fIdleCycles -= 1.0f;
        } else {
            StartNextProject();
        }
        m_fSpawnProjectsTimer = 0.0f;
    }
    m_fManageTimer += dt;
    if (m_fManageTimer >= m_fManageProjectsDelay) {
        // The whole time since the last check is passed on, not dt, because project clocks advance
        // only in these checks.
        ManageProjects(m_fManageTimer);
        m_fManageTimer = 0.0f;
    }
    // By index: a released bot leaves the list only between updates, but events reach scripts here.
    for (std::size_t i = 0; i < m_bots.size(); ++i) {
        m_bots[i]->Update(dt);
    }
}

void CAIHighRWEntity::DrawDebug()
{
    if (!m_manager.GetShowRWLines()) {
        return;
    }
    for (CAIMidRWEntity* bot : m_bots) {
        bot->DrawDebug();
    }
}

void CAIHighRWEntity::CreateProject(const std::string& name, int priority, EProjectType type)
{
    SRWProject& project = m_projects.emplace_back();
    project.name = name;
    project.priority = priority;
    project.type = type;
    // Later identities go to this project. The pointer survives further additions and the sort,
    // since list nodes keep their addresses.
    m_pLastProject = &project;
}

bool CAIHighRWEntity::AddProjectIdentity(EProjectIdentity identity, EVehicleClass vehicleClass, EIdentityAction action,
                                         EActionTarget actionTarget, EIdentityTarget identityTarget)
{
    if (!m_pLastProject) {
        ShellReportWarning("AddRWProjectIdentity before any project was created: the identity is refused");
        return false;
    }
    // The order of these calls matters: follow targets name an identity by its index, and the
    // first identity's bot leads the project.
    m_pLastProject->identities.push_back({identity, vehicleClass, action, actionTarget, identityTarget});
    return true;
}

void CAIHighRWEntity::ModifyProjectPriority(const std::string& name, int change)
{
    // Names are not checked for duplicates on creation; the first match in the list's current
    // order is changed.
    const auto found = std::find_if(m_projects.begin(), m_projects.end(),
                                    [&name](const SRWProject& project) { return project.name == name; });
    if (found == m_projects.end()) {
        return;
    }
    // Wide: a priority near the limits plus a large change must not wrap.
    const std::int64_t priority = std::int64_t{found->priority} + change;
    // Landing on 0 and falling below it differ: 30 - 30 leaves an active project running but bars
    // a new start, while 30 - 31 also makes an active one fail.
    if (priority < 0) {
        // Set before the completion, whose script event may change the priority again.
        found->priority = 0;
        if (found->active) {
            CompleteProject(*found, false);
        }
        return;
    }
    // Raises stop at 100, so 90 + 20 gives 100.
    found->priority = static_cast<std::int32_t>(std::min(priority, kHighestPriority));
}

void CAIHighRWEntity::AddName(const std::string& name)
{
    m_names.push_back(name);
}

CAIMidRWEntity* CAIHighRWEntity::FindBot(const CVehicle* vehicle) const
{
    const auto found = std::find_if(m_bots.begin(), m_bots.end(), [vehicle](const CAIMidRWEntity* bot) {
        return static_cast<const CVehicle*>(bot->GetVehicle()) == vehicle;
    });
    return found == m_bots.end() ? nullptr : *found;
}

void CAIHighRWEntity::AddBot(CRoadWarrior* vehicle)
{
    if (!vehicle || !m_pGraph) {
        ShellReportWarning("A road warrior was handed over without a car or a road-warrior graph: it is not driven");
        return;
    }
    // A player who leaves hands back a car: it must not get a second bot, nor the local car a first.
    if (FindBot(vehicle) || vehicle->isLocalPlayer || GetWorld()->localVehicle == vehicle) {
        return;
    }
    auto* bot = new CAIMidRWEntity(*this, m_pGraph);
    bot->Init(vehicle);
    m_bots.push_back(bot);
    // Other cars are counted when PutIntoPlay spawns them.
    if (vehicle->alive && IsRoadWarriorClass(vehicle->vehicleType)) {
        // A car already in play counts as spawned in its class.
        m_spawnedClass[bot] = vehicle->vehicleType;
        ++BotCount(vehicle->vehicleType);
    }
    std::string name = kNoName;
    if (!m_names.empty()) {
        const std::size_t index = static_cast<std::size_t>(crt::Random()) % m_names.size();
        name = m_names[index];
        // A drawn name leaves the pool, so the next bot cannot draw the same entry. An empty pool
        // gives the placeholder name.
        m_names.erase(m_names.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // The car's next placement carries the new name, as it differs from the one of its last life: a
    // player's car handed back takes the computer's name on every machine.
    vehicle->screenName = name;
}

int CAIHighRWEntity::ReleaseBot()
{
    if (m_bots.empty()) {
        return -1;
    }
    // A bot without a project is preferred, as taking one may end a project. If all are busy, the
    // last in the list goes.
    auto chosen = std::find_if(m_bots.begin(), m_bots.end(),
                               [](const CAIMidRWEntity* bot) { return bot->GetProject() == nullptr; });
    if (chosen == m_bots.end()) {
        chosen = m_bots.end() - 1;
    }
    CAIMidRWEntity* bot = *chosen;
    // Out of the list first: LeaveProject may raise a script event, and nothing that event sets
    // off should find this bot among the others.
    m_bots.erase(chosen);
    const int index = bot->GetVehicleIndex();
    CRoadWarrior* vehicle = bot->GetVehicle();
    // The car goes to a player; its name is free for the next bot, so that a pool with a name for each
    // bot lasts however often players come and go.
    if (vehicle && vehicle->screenName != kNoName) {
        m_names.push_back(vehicle->screenName);
    }
    LeaveProject(bot);
    // The class record is keyed by the bot's address, so it has to go before the bot is freed; a
    // later bot could get the same address.
    ForgetSpawnedClass(bot);
    if (index >= 0) {
        CCameraManager* cameras = GetCameraManager();
        // A view that follows this car moves on before the car is reset.
        if (cameras && cameras->CurrentViewFollows(vehicle)) {
            cameras->SelectNextView();
        }
        vehicle->SetName(kDeadName);
        if (vehicle->alive) {
            vehicle->Reset();
        }
    }
    delete bot;
    return index;
}

void CAIHighRWEntity::ReturnBot(CRoadWarrior* vehicle)
{
    // For a car that already has a bot this changes nothing, and the lookup below then finds that
    // bot. A refused car leaves it without one.
    AddBot(vehicle);
    CAIMidRWEntity* bot = vehicle ? FindBot(vehicle) : nullptr;
    if (bot && !bot->IsVehicleAlive()) {
        // The player's former car returns at once instead of waiting for the spawn timer.
        PutIntoPlay(*bot);
    }
}

void CAIHighRWEntity::RemoveDeadVehicle(CRoadWarrior* vehicle)
{
    if (!vehicle) {
        return;
    }
    CAIMidRWEntity* bot = FindBot(vehicle);
    if (bot) {
        // Frees the dead car's place in its class, so the next spawn can use it.
        ForgetSpawnedClass(bot);
    }
    CCameraManager* cameras = GetCameraManager();
    if (cameras && cameras->CurrentViewFollows(vehicle)) {
        cameras->SelectNextView();
    }
    if (bot) {
        // Both states are read before LeaveProject, which clears the project.
        const bool helping = bot->IsHelping();
        const bool staffing = bot->GetProject() != nullptr;
        LeaveProject(bot);
        // A help request is cleared here only for a helper that was not in a project. The bot
        // itself stays in the list, where SpawnBot finds it dead and revives it.
        if (!staffing && helping) {
            bot->ClearHelpRequest();
        }
    }
    vehicle->SetName(kDeadName);
    if (vehicle->alive) {
        vehicle->Reset();
    }
}

void CAIHighRWEntity::LeaveProject(CAIMidRWEntity* bot)
{
    SRWProject* project = bot->GetProject();
    if (!project) {
        return;
    }
    // When the first bot leaves, the whole project fails, and CompleteProject releases this bot
    // along with the rest.
    if (!project->bots.empty() && project->bots.front() == bot) {
        CompleteProject(*project, false);
        return;
    }
    // The loss of another bot does not stop the project; it goes on with those that remain.
    project->bots.erase(std::remove(project->bots.begin(), project->bots.end(), bot), project->bots.end());
    bot->SetProject(nullptr);
}

void CAIHighRWEntity::ForgetSpawnedClass(const CAIMidRWEntity* bot)
{
    const auto found = m_spawnedClass.find(bot);
    if (found == m_spawnedClass.end()) {
        return;
    }
    // The count is lowered for the class recorded at the spawn, whatever class the car has by now,
    // so that each decrement matches its increment.
    --BotCount(found->second);
    m_spawnedClass.erase(found);
}

std::int32_t CAIHighRWEntity::GetSpawnedClass(const CRoadWarrior* vehicle) const
{
    const CAIMidRWEntity* bot = FindBot(vehicle);
    const auto found = bot ? m_spawnedClass.find(bot) : m_spawnedClass.end();
    // -1 stands both for a car without a bot and for a bot with no recorded spawn.
    return found == m_spawnedClass.end() ? -1 : found->second;
}

int CAIHighRWEntity::GetBotCount(std::int32_t vehicleClass) const
{
    return m_iBotCounts[CountIndex(vehicleClass)];
}

std::int32_t& CAIHighRWEntity::BotCount(std::int32_t vehicleClass)
{
    return m_iBotCounts[CountIndex(vehicleClass)];
}

int CAIHighRWEntity::GetSpawnUseCount(const CSpawnPoint* spawnPoint) const
{
    // A lookup by find adds no entry for a point that has not been used.
    const auto found = m_spawnUses.find(spawnPoint);
    return found == m_spawnUses.end() ? 0 : found->second;
}

void CAIHighRWEntity::ForgetTarget(const CStaticEntity* missile)
{
    // Dead bots too: their shooters may still hold the missile.
    for (CAIMidRWEntity* bot : m_bots) {
        bot->GetShoot()->ForgetTarget(missile);
    }
}

void CAIHighRWEntity::ReportThreat(CVehicle* vehicle, const Vec3& position, float radius)
{
    if (CAIMidRWEntity* bot = FindBot(vehicle)) {
        bot->Flee(position, radius);
    }
}

void CAIHighRWEntity::SendHelpToVehicle(CVehicle* vehicle)
{
    // The cast gives null for a null vehicle as well as for one without wheels. The flag keeps a
    // second helper from being sent.
    auto* wheeled = dynamic_cast<CWheeledVehicle*>(vehicle);
    if (!wheeled || wheeled->helpRequested) {
        return;
    }
    if (CAIMidRWEntity* bot = FindNearestIdleBot(kVehicleClassLight, vehicle->position)) {
        bot->Help(vehicle);
        // Set only once a helper is found, so a call that finds none can be repeated later.
        wheeled->helpRequested = true;
    }
}

void CAIHighRWEntity::OnBotArrived(CAIMidRWEntity* bot)
{
    SRWProject* project = bot->GetProject();
    // Arrivals of the other bots do not move the project on.
    if (!project || project->bots.empty() || project->bots.front() != bot) {
        return;
    }
    if (project->type == kProjectReach) {
        CompleteProject(*project, true);
    } else if ((project->type == kProjectHold || project->type == kProjectPatrol) && project->elapsed == 0.0f) {
        // The test for zero keeps a repeated arrival from restarting the clock.
        project->elapsed = kTimerStarted;
    }
}

void CAIHighRWEntity::OnFollowedEntityLost(CAIMidRWEntity* bot)
{
    SRWProject* project = bot->GetProject();
    if (project && !project->bots.empty() && project->bots.front() == bot) {
        // Losing the followed entity counts as success, whatever the project's type.
        CompleteProject(*project, true);
    }
}

void CAIHighRWEntity::StartNextProject()
{
    // Stable: projects of equal priority keep their order of creation.
    m_projects.sort([](const SRWProject& a, const SRWProject& b) { return a.priority > b.priority; });
    for (SRWProject& project : m_projects) {
        // One project starts per call. One that cannot be staffed is passed over for the next in
        // priority and tried again on a later call, and a finished one whose priority is still at
        // least 1 may start again.
        if (!project.active && project.priority >= 1 && StartProject(project)) {
            return;
        }
    }
}

CVehicle* CAIHighRWEntity::FollowTarget(const SRWProject& project, std::size_t identity) const
{
    const std::int32_t target = project.identities[identity].actionTarget;
    if (target == kActionTargetTank) {
        // Null in a level without the tank, which keeps the project from starting.
        return GetWorld()->korvathTank;
    }
    const std::size_t count = project.identities.size();
    std::size_t k = 0;
    if (target >= kActionTargetIdentityBot && static_cast<std::size_t>(target - kActionTargetIdentityBot) < count) {
        // A target outside the project's identities falls back to index 0, the first bot.
        k = static_cast<std::size_t>(target - kActionTargetIdentityBot);
    }
    // Only an earlier identity has its bot when this one is staffed.
    if (k >= identity || k >= project.bots.size()) {
        // Identity 3 may follow the bot of identity 2, but identity 1 may not, and identity 0 can
        // follow nothing but the tank.
        return nullptr;
    }
    return project.bots[k]->GetVehicle();
}

int CAIHighRWEntity::Destination(EActionTarget target, const Vec3& goal) const
{
    if (target >= kActionTargetDepotA && target <= kActionTargetHeavy0) {
        // The table is indexed by the distance from the first target, so its order must match that
        // of the enumerators. A level without the named point gives waypoint 0.
        const CSpawnPoint* spawn = FindSpawnPointNamed(kTargetSpawnPoints[target - kActionTargetDepotA]);
        return spawn ? m_pGraph->FindNearestWaypoint(spawn->position) : 0;
    }
    if (target >= kActionTargetFirstPointOfInterest && target <= kActionTargetLastPointOfInterest) {
        // The script's functions are numbered from 2: the first of these targets calls
        // GetPointOfInterest2.
        const std::string function =
            "GetPointOfInterest" + std::to_string(target - kActionTargetFirstPointOfInterest + 2);
        const Vec3 point = CallScriptFunction<Vec3>(function.c_str());
        if (!point.IsFinite()) {
            ShellReportWarning((function + " gave a point that is not finite: waypoint 0 is used").c_str());
            return 0;
        }
        return m_pGraph->FindNearestWaypoint(point);
    }
    // Other targets use the goal passed in, which StartProject carries over from the identity
    // before.
    return m_pGraph->FindNearestWaypoint(goal);
}

bool CAIHighRWEntity::StartProject(SRWProject& project)
{
    // Staffing is all or nothing, in two passes: the first picks a bot for each identity without
    // giving orders, the second gives the orders once the team is complete.
    const std::size_t count = project.identities.size();
    std::vector<Vec3> goals(count);
    Vec3 goal;
    for (std::size_t i = 0; i < count; ++i) {
        const SRWIdentity& identity = project.identities[i];
        // Stores the goal as it was before this identity. The second pass needs the same input for
        // Destination, and by then goal holds the last identity's value.
        goals[i] = goal;
        if (identity.action == kIdentityActionFollow) {
            const CVehicle* followed = FollowTarget(project, i);
            if (!followed) {
                ShellReportWarning(("Project \"" + project.name + "\": identity " + std::to_string(i) +
                                    " follows no tank or no bot chosen before it: the project does not start")
                                       .c_str());
                break;
            }
            goal = followed->position;
        } else if (identity.action == kIdentityActionGoTo) {
            goal = m_pGraph->GetWaypointPosition(Destination(identity.actionTarget, goal));
        }
        // The search starts from the goal, so the bot nearest the place of work is taken, not the
        // one nearest the rest of the team. An action that is neither follow nor go-to searches
        // around the goal carried over.
        CAIMidRWEntity* bot = FindNearestIdleBot(identity.vehicleClass, goal);
        if (!bot) {
            break;
        }
        // Linked at once, so that the search for the next identity does not pick the same bot
        // again.
        bot->SetProject(&project);
        project.bots.push_back(bot);
    }
    if (project.bots.size() != count) {
        // The bots chosen so far are idle again and go on with what they were doing, since they
        // have had no orders yet.
        for (CAIMidRWEntity* bot : project.bots) {
            bot->SetProject(nullptr);
        }
        project.bots.clear();
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const SRWIdentity& identity = project.identities[i];
        CAIMidRWEntity* bot = project.bots[i];
        if (identity.action == kIdentityActionFollow) {
            // The first pass has already found this target, and the full team keeps the same
            // indexes.
            bot->Follow(FollowTarget(project, i));
        } else if (identity.action == kIdentityActionGoTo) {
            // The second argument is true for hold projects alone.
            bot->GoTo(Destination(identity.actionTarget, goals[i]), project.type == kProjectHold);
        }
        bot->SetTargetKind(identity.identityTarget);
    }
    project.active = true;
    // Zero means that the clock waits for the first bot's arrival.
    project.elapsed = 0.0f;
    return true;
}

CAIMidRWEntity* CAIHighRWEntity::FindNearestIdleBot(std::int32_t vehicleClass, const Vec3& position) const
{
    CAIMidRWEntity* nearest = nullptr;
    // Height is left out of the distance, and of two bots equally far the earlier in the list is
    // kept.
    float best = kFarthestIdleBotSq;
    for (CAIMidRWEntity* bot : m_bots) {
        const CRoadWarrior* vehicle = bot->GetVehicle();
        // Idle means alive, in no project and not helping. The class must match exactly; no other
        // class stands in for a missing one.
        if (!bot->IsVehicleAlive() || bot->GetProject() || bot->IsHelping() || vehicle->vehicleType != vehicleClass) {
            continue;
        }
        const float distance = position.DistanceSquaredXZ(vehicle->position);
        if (distance < best) {
            best = distance;
            nearest = bot;
        }
    }
    return nearest;
}

void CAIHighRWEntity::ManageProjects(float t)
{
    // A completion event may create projects or change priorities: the list's nodes never move.
    for (SRWProject& project : m_projects) {
        if (!project.active || project.bots.empty()) {
            continue;
        }
        if (project.type == kProjectDestroy) {
            // The first bot's last kill is compared with the target of the first identity; kills
            // by the other bots do not count.
            if (project.bots.front()->GetLastDestroyedKind() == project.identities.front().identityTarget) {
                CompleteProject(project, true);
            }
        } else if ((project.type == kProjectHold || project.type == kProjectPatrol) && project.elapsed != 0.0f) {
            // With a wait time of 10 and checks 2 apart, the clock goes 0.1, 2.1, 4.1 and so on,
            // and the project completes at the fifth check with 10.1.
            project.elapsed += t;
            if (project.elapsed >= (project.type == kProjectHold ? m_fProjectWaitTime : m_fProjectPatrolTime)) {
                CompleteProject(project, true);
            }
        }
    }
}

void CAIHighRWEntity::CompleteProject(SRWProject& project, bool success)
{
    std::vector<CAIMidRWEntity*> bots;
    // The project's list is emptied before the bots get new orders, so an arrival reported
    // meanwhile finds no first bot and cannot complete the project a second time.
    bots.swap(project.bots);
    for (CAIMidRWEntity* bot : bots) {
        // A bot taken for another project since then is not this project's to release.
        if (bot->GetProject() != &project) {
            continue;
        }
        // The link is cleared before the patrol order, so the bot is already idle when it receives
        // it.
        bot->SetProject(nullptr);
        if (bot->IsVehicleAlive()) {
            bot->Patrol();
        }
    }
    project.elapsed = 0.0f;
    project.active = false;
    // Last: the event may edit the projects, this one included.
    CallScriptFunction(success ? "OnRWCompleteProjectSuccess" : "OnRWCompleteProjectFail", project.name);
}

void CAIHighRWEntity::SpawnBot()
{
    // One bot is revived per call, the first dead one in the list.
    const auto dead =
        std::find_if(m_bots.begin(), m_bots.end(), [](const CAIMidRWEntity* bot) { return !bot->IsVehicleAlive(); });
    if (dead != m_bots.end()) {
        PutIntoPlay(**dead);
    }
}

void CAIHighRWEntity::PutIntoPlay(CAIMidRWEntity& bot)
{
    // A spawn that did not put the car into play is not counted twice.
    ForgetSpawnedClass(&bot);
    // The bot's old record is gone by now, so its last life does not fill a place under the limit
    // of its class.
    const std::int32_t vehicleClass = ChooseSpawnClass();
    ++BotCount(vehicleClass);
    // Count and record are written together, as ForgetSpawnedClass lowers the count only for a
    // recorded bot.
    m_spawnedClass[&bot] = vehicleClass;
    const CSpawnPoint* chosen = nullptr;
    int fewest = kUnusedSpawnPoint;
    for (const CSpawnPoint* spawn : GetWorld()->spawnPoints) {
        // Fuel depots and points that are not activated are left out.
        if (!spawn || !spawn->activated || spawn->GetTypeAsInt() == kSpawnFuelDepot) {
            continue;
        }
        const int uses = GetSpawnUseCount(spawn);
        // Spawns spread over the points: with uses of 2, 1 and 1 the second is taken, since a tie
        // keeps the earlier one.
        if (uses < fewest) {
            fewest = uses;
            chosen = spawn;
        }
    }
    // Stays -1 when no point qualifies, and Respawn is called with it all the same.
    int waypoint = -1;
    if (chosen) {
        waypoint = m_pGraph->FindNearestWaypoint(chosen->position);
        ++m_spawnUses[chosen];
    }
    bot.Respawn(waypoint, vehicleClass);
}

std::int32_t CAIHighRWEntity::ChooseSpawnClass()
{
    const CWorldEntity* world = GetWorld();
    const bool heavies = world->GetAvailableVehicles(kVehicleClassHeavy);
    const bool mediums = world->GetAvailableVehicles(kVehicleClassMedium);
    // Remainders 2 to 9, eight of ten, take the limited choice: heavies up to three, then mediums
    // up to three, then light without a limit. With three heavies and one medium out, a medium is
    // next if the level has them.
    if (crt::Random() % kLimitedChoiceOdds > kUnlimitedChoiceRoll) {
        if (BotCount(kVehicleClassHeavy) < kMostBotsOfAClass && heavies) {
            return kVehicleClassHeavy;
        }
        if (BotCount(kVehicleClassMedium) < kMostBotsOfAClass && mediums) {
            return kVehicleClassMedium;
        }
        return kVehicleClassLight;
    }
    // This draw ignores the limit of three.
    const int roll = crt::Random() % kUnlimitedClasses;
    // A roll of 0 gives light and 2 gives heavy where available. A 1, or a 2 without heavies,
    // gives medium, or light if there are no mediums either.
    if (roll == 0) {
        return kVehicleClassLight;
    }
    if (roll == 2 && heavies) {
        return kVehicleClassHeavy;
    }
    return mediums ? kVehicleClassMedium : kVehicleClassLight;
}

}  // namespace gd
