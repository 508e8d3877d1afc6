#pragma once

#include "base/vectors.h"

// What the world asks of the artificial intelligence, which sits beside it and which it does not link:
// the planning step of each frame, the debug lines, the level end and free spawn positions. The
// default does nothing (and offers the start position unchanged), so the world runs before the AI is
// wired in; the game installs the AI manager, tests install recorders.
namespace gd {

class CObjectiveVehicle;
class CRoadWarrior;
class CStaticEntity;
class CVehicle;

class CWorldAI {
public:
    virtual ~CWorldAI() = default;
    // Every frame of a running level, with whether the physics stepped and whether this game has
    // authority; the AI plans only on authority frames without a physics step.
    virtual void RunPlanningFrame(float /*dt*/, bool /*physicsStepped*/, bool /*authority*/) {}
    virtual void DrawDebug() {}
    virtual void Clear() {}
    virtual Vec3 FindFreeSpawnPosition(const Vec3& start) { return start; }
    // The road-warrior planner drops the entity from its targets: a missile that exploded.
    virtual void ForgetTarget(const CStaticEntity* /*entity*/) {}
    // The road-warrior planner sends a bot to a damaged heavy car or tanker, and forgets a dead bot.
    virtual void SendHelpToVehicle(CVehicle* /*vehicle*/) {}
    virtual void RemoveDeadVehicle(CRoadWarrior* /*vehicle*/) {}
    // The neutral-vehicle planner drops a destroyed tanker's AI.
    virtual void RemoveObjectiveVehicle(CObjectiveVehicle* /*vehicle*/) {}
};

// The installed AI; the do-nothing one until another is installed.
CWorldAI& GetWorldAI();
// Installs the AI (kept by pointer); null restores the do-nothing one.
void SetWorldAI(CWorldAI* ai);

}  // namespace gd
