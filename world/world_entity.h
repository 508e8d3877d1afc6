#pragma once

#include "base/entity.h"
#include "base/key_action.h"
#include "base/vectors.h"
#include "platform/netlib/peer_id.h"
#include "presentation/hud/hud.h"
#include "world/level_definition.h"
#include "world/waypoint.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace ox {
struct Camera;
struct Light;
struct World;
}  // namespace ox

namespace gd {

class CDrone;
class CGibManager;
class CKorvathTank;
class CLensFlare;
class CObjectiveVehicle;
class CObstacle;
class CProjectile;
class CRoadWarrior;
class CSkybox;
class CSpawnPoint;
class CSurfaceGrid;
class CTerrainClutter;
class CVehicle;
class CWeapon;

// The entity-tree nodes that the level's entities hang under.
enum EWorldGroup : std::int32_t {
    kGroupStatic = 0,  // parent of obstacles and spawn points
    kGroupObstacles = 1,
    kGroupSpawnPoints = 2,  // spawn points and buildings
    kGroupDynamic = 3,      // parent of vehicles and projectiles
    kGroupVehicles = 4,     // vehicles, with their weapons and tank parts below them
    kGroupProjectiles = 5,
};

constexpr int kWorldGroupCount = 6;

// How the running level ended, as its script's EndLevel said.
enum ELevelOutcome : std::int32_t {
    kLevelNotEnded = 0,
    kLevelWon = 1,
    kLevelLost = 2,
};

// The one object that holds a running level: its properties, waypoint graphs, entity lists, the
// group nodes that place those entities in the entity tree, the terrain and the visual helpers. It
// lives for the whole run; levels are built into it, run and cleared out of it again.
class CWorldEntity : public CEntity {
public:
    CWorldEntity();

    // Registers the game's own engine plug-in (its world and sector data); false stops the engine's
    // start-up. Called while the engine's plug-ins attach, before the first open.
    static bool RegisterPluginExtensions();

    // Takes the shadow option (true when the option is absent); the level does not run yet.
    bool Init();

    // Makes the six group nodes and attaches them: 0 and 3 under the world, 1 and 2 under 0, 4 and 5
    // under 3.
    void CreateGroups();

    // Attaches the entity as the last child of a group; false when it is attached already or the
    // group does not exist.
    bool AddToGroup(int group, CEntity* entity);
    // Sends a message with one float argument, or none, to a group and everything below it.
    bool SendToGroup(int group, int messageId, float value);
    bool SendToGroupNoArg(int group, int messageId);

    // Entries by their 8-bit network index; null beyond the list.
    CVehicle* GetVehicle(std::uint8_t index) const;
    CRoadWarrior* GetRoadWarrior(std::uint8_t index) const;
    CObjectiveVehicle* GetObjectiveVehicle(std::uint8_t index) const;
    CSpawnPoint* GetSpawnPoint(std::uint8_t index) const;

    CRoadWarrior* GetLocalVehicle() const { return localVehicle; }
    float GetLevelTime() const { return spawnTime; }
    bool ToggleFrameRate();

    // The lists of a graph number; any number other than 1 to 6 gives the road-warrior lists.
    std::vector<SWaypoint>& GetWaypoints(int graph);
    std::vector<SWaypointEdge>& GetEdges(int graph);
    std::vector<CSpawnPoint*>& GetSpawns() { return spawnPoints; }

    // By vehicle class: 1 medium, 2 heavy, any other value light.
    float GetPrepTime(int vehicleClass) const;
    std::int32_t GetReinforcementCost(int vehicleClass) const;

    // A missile of the weapon at the target, or from a peer's launch message, into the projectile list
    // and group 5; a launch the projectile refuses makes none and is false.
    void FireMissile(CWeapon& weapon, const Vec3& target);
    bool SpawnProjectile(const netlib::SPeerId& owner, std::uint32_t shotNumber, std::uint8_t launcherSlot,
                         std::int32_t effectIndex, const Vec3& start, const Vec3& control, const Vec3& end, float age);

    // The first projectile launched by that peer with that number; null when none is.
    CProjectile* FindProjectile(const netlib::SPeerId* owner, std::uint32_t shotNumber) const;

    // Whether a vehicle class (0 light, 1 medium, 2 heavy) may be chosen; false for other classes.
    bool GetAvailableVehicles(int vehicleClass) const;
    // A player may put a car of the class into play: the light car always (the spawn screen falls back
    // on it), the medium and heavy cars when the level allows them and the team's reinforcement points
    // pay for them. The spawn screen offers these classes and the host takes a client's placement only
    // in one of them.
    bool IsClassSpawnable(int vehicleClass) const;
    // The building a player may spawn at within reach (horizontally) of the position: one the
    // players hold (activated), standing, and not a fuel depot, which the spawn screen does not offer.
    // Null when none is.
    const CSpawnPoint* FindPlayerSpawnPointNear(const Vec3& position, float reach) const;

    // Level creation and teardown (level_creation.cpp). CreateWorld expects a world with no level;
    // false when the level archive gives no world or the load is to end (the game's loading steps),
    // after which Clear removes what was made.
    bool CreateWorld();
    // Each call adds up to 16 road warriors, or 20 objective vehicles or drones; always true.
    bool CreateRoadWarriors(std::uint8_t count);
    bool CreateObjectiveVehicles(std::uint8_t count);
    bool CreateDrones(std::uint8_t count);
    // The level's giant tank, 12 units above the terrain at the position; always true.
    bool CreateKorvath(const Vec3& position);
    void AddWaypoint(int graph, const SWaypoint& waypoint);
    // An edge for a graph with no waypoint yet has nothing to link: skipped with a warning.
    void AddEdge(int graph, std::int32_t id, std::int32_t type, std::int32_t fromId, std::int32_t toId);
    void PreloadResources();
    // Null, starting nothing, for an index past the road warriors.
    CRoadWarrior* AssignLocalVehicle(std::uint8_t index);
    // False without a local vehicle; the position's height becomes the spawn height.
    bool SpawnPlayer(std::int32_t vehicleClass, Vec3& position);
    // A building of a spawn type (an index of the spawn definitions) with its near trigger and, unless
    // plain, its drone trigger; the rotation is in degrees. A type outside the definitions makes
    // nothing: null, with a warning.
    CSpawnPoint* CreateSpawn(int type, bool activated, const Vec3& where, const Vec3& rotation, std::string name);
    // An obstacle of a type (an index of the obstacle definitions); a negative type makes nothing and
    // answers true, a type past the definitions makes nothing and answers false, with a warning.
    bool CreateObstacle(int type, const Vec3& where, const Vec3& rotation);
    // Safe on a fresh world, a half-built level and a cleared one.
    void Clear();

    // The scripts' mission operations (world_mission.cpp). Those given a null building change nothing
    // and answer false.
    // The first road warrior becomes the local player's, the others bots; false, with a warning and
    // nothing started, on a level without road warriors.
    bool AddVehiclesToAI();
    // Only on the authority: the first objective vehicle not in play goes into play near the building.
    bool SpawnObjectiveVehicle(CSpawnPoint* building);
    std::uint8_t GetObjVehicleAliveCount() const;
    // The first objective vehicle nearer than radius + 10, alive or not; null when none is.
    CObjectiveVehicle* CheckObjectiveTriggers(const Vec3& where, float radius) const;
    // Sounds stopped, the end screen shown, and the game ends 10 s later.
    void EndLevel(bool success, const std::string& text);
    bool CheckSpawnsForVehicles(CSpawnPoint* building);
    // Drones stop reporting the building; a building without a drone trigger changes nothing.
    bool DeactivateDroneTrigger(CSpawnPoint* building);
    // Classes 1 and 2 only; the light class stays as the level and its buildings set it.
    void SetAvailableVehicles(int vehicleClass, bool available);
    // A message line, or a chat line, on the HUD while the local player's vehicle is alive.
    void QueueEventMessage(const std::string& text);
    void ShowChatText(const std::string& text);
    std::string GetActionDescription(EKeyAction action) const;
    bool HasLevel() const { return engineWorld != nullptr; }

    // The frame (world_cycle.cpp): a simulation step of the running level, and at most one picture
    // for each 1/60 s of frame time.
    void Update(float dt);
    void Render(float dt);
    // The debug text of the picture: the frame rate (when shown), the network statistics and the
    // profiler's report.
    void DrawFrameRate();
    // The frame's last step: projectiles no longer alive leave the tree and the list, and are deleted.
    void RemoveDeadProjectiles();
    // Message 19 sends the mission counters to a joining peer; message 20 broadcasts them at most ten
    // times a second.
    bool HandleMessage(const SMessage& message) override;

    ox::Light* mainLight = nullptr;
    ox::Light* ambientLight = nullptr;
    std::array<bool, 3> availableVehicles{};
    bool running = false;
    ELevelOutcome levelOutcome = kLevelNotEnded;  // back to not ended when the level is cleared
    SLevelDefinition levelDef;
    float frameTime = 0.0f;
    float spawnTime = 0.0f;
    std::array<std::vector<SWaypoint>, kWaypointGraphCount> waypoints;
    std::array<std::vector<SWaypointEdge>, kWaypointGraphCount> edges;
    std::vector<CEntity> groups;
    std::list<CProjectile*> projectiles;
    std::vector<CVehicle*> vehicles;  // not owning: the lists and korvathTank own them
    std::vector<CRoadWarrior*> roadWarriors;
    CRoadWarrior* localVehicle = nullptr;
    std::vector<CObjectiveVehicle*> objectiveVehicles;
    std::vector<CDrone*> drones;
    CKorvathTank* korvathTank = nullptr;
    std::vector<CSpawnPoint*> spawnPoints;
    std::vector<CObstacle*> obstacles;
    CSurfaceGrid* surfaceGrid = nullptr;
    CSkybox* skybox = nullptr;
    CTerrainClutter* clutter = nullptr;
    CGibManager* gibs = nullptr;
    bool volumeShadows = true;
    bool showFrameRate = false;
    CLensFlare* lensFlare = nullptr;
    CHud hud;
    SLevelBounds levelBounds;
    ox::World* engineWorld = nullptr;

private:
    // The picture's first camera update: sky, level, clutter, shadows, effects, flare, debug text.
    void DrawScene(ox::Camera* camera);
    void DrawShadows(ox::Camera* camera);
    void CreateLights();
    void DestroyLights();
    // The frame's timers (planning, level of detail, radar, drawing, counters) as at the program's
    // start, so that each level's schedules begin afresh.
    static void RestartCycleTimers();
    // Detaches the six group nodes, leaves first; nothing when the groups are not all there.
    void DestroyGroups();
};

// The single world, made on first use; null when it cannot be allocated.
CWorldEntity* GetWorld();

// Whether the position's x and z lie on the level's ground; false while no ground is loaded.
bool IsOnTheLevelsGround(const Vec3& position);

}  // namespace gd
