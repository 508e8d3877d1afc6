#pragma once

#include "physics/dynamics_engine.h"
#include "physics/physics.h"
#include "physics/tests/test_meshes.h"
#include "platform/win32/fatal_error.h"
#include "world/definition_records.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace gd {

// The warning a call gave on the debugger output.
template <class Call> std::string WarningOf(Call call)
{
    ::testing::internal::CaptureStderr();
    call();
    return ::testing::internal::GetCapturedStderr();
}

inline bool Send(CEntity& entity, std::int32_t id)
{
    SMessage message;
    message.iId = id;
    return entity.HandleMessage(message);
}

// While it lives, a fatal error throws its text instead of ending the test program.
class CFatalErrorCatcher {
public:
    CFatalErrorCatcher() : m_previous(win32::SetFatalErrorSink(&Throw)) {}
    ~CFatalErrorCatcher() { win32::SetFatalErrorSink(m_previous); }

    CFatalErrorCatcher(const CFatalErrorCatcher&) = delete;
    CFatalErrorCatcher& operator=(const CFatalErrorCatcher&) = delete;

private:
    static void Throw(const char* text, int exitCode)
    {
        throw std::runtime_error(std::string(text) + " (exit code " + std::to_string(exitCode) + ")");
    }

    win32::FatalErrorSink m_previous;
};

// While it lives, ODE allocates through a counter of the bytes it holds. The counter keeps each
// block's size itself: ODE frees its quadtree spaces' blocks with a size other than the one it
// allocated. Blocks ODE took before come back through it as well, unknown and uncounted; a counter
// starts from nothing.
class COdeMemory {
public:
    COdeMemory()
    {
        Blocks().clear();
        dSetAllocHandler(&Allocate);
        dSetReallocHandler(&Reallocate);
        dSetFreeHandler(&Free);
    }
    ~COdeMemory()
    {
        dSetAllocHandler(nullptr);
        dSetReallocHandler(nullptr);
        dSetFreeHandler(nullptr);
    }

    COdeMemory(const COdeMemory&) = delete;
    COdeMemory& operator=(const COdeMemory&) = delete;

    static long long LiveBytes()
    {
        long long live = 0;
        for (const auto& block : Blocks()) {
            live += static_cast<long long>(block.second);
        }
        return live;
    }

private:
    static std::unordered_map<void*, dsizeint>& Blocks()
    {
        static std::unordered_map<void*, dsizeint> blocks;
        return blocks;
    }
    static void* Allocate(dsizeint size)
    {
        void* const block = std::malloc(size);
        Blocks()[block] = size;
        return block;
    }
    static void* Reallocate(void* block, dsizeint, dsizeint newSize)
    {
        Blocks().erase(block);
        void* const moved = std::realloc(block, newSize);
        Blocks()[moved] = newSize;
        return moved;
    }
    static void Free(void* block, dsizeint)
    {
        Blocks().erase(block);
        std::free(block);
    }
};

// The world's level definition and terrain grid and the engine world's box of a level, restored
// afterwards. The grid has kPoints points a side kCellSize apart; the terrain covers kSide with a node
// on every grid point.
class CPhysicsWorldTest : public ::testing::Test {
protected:
    static constexpr int kPoints = 16;
    static constexpr float kCellSize = 10.0f;
    static constexpr float kSide = kPoints * kCellSize;
    static constexpr float kTop = 200.0f;
    static constexpr float kWallSize = 2.0f;

    void SetUp() override
    {
        m_world = GetWorld();
        m_savedLevel = m_world->levelDef;
        m_savedGrid = m_world->surfaceGrid;
        SLevelDefinition& level = m_world->levelDef;
        level = SLevelDefinition();
        level.fGravity = -9.81f;
        level.fFriction = 1.0f;
        level.fBounciness = 0.1f;
        level.fInvisibleWallSize = kWallSize;
        level.iNumTerrainCells = kPoints;
        level.fCellSize = kCellSize;
        level.vHighWorldBBox = Vec3(kSide, kTop, kSide);
        m_grid = std::make_unique<CSurfaceGrid>(level);
        m_world->surfaceGrid = m_grid.get();
        m_physics = GetPhysics();
        m_physics->SetEngineWorldBox(Vec3(kSide, kTop, kSide), Vec3());
        // A stepping frame of an earlier test must not hold back this one's first step.
        GetDynamicsEngine()->RunNonStepPass();
    }

    void TearDown() override
    {
        m_world->surfaceGrid = m_savedGrid;
        m_world->levelDef = m_savedLevel;
    }

    CWorldEntity* m_world = nullptr;
    CPhysics* m_physics = nullptr;
    std::unique_ptr<CSurfaceGrid> m_grid;

private:
    SLevelDefinition m_savedLevel;
    CSurfaceGrid* m_savedGrid = nullptr;
};

// A level's physics for one test: the initialise message and the terrain, and the shut-down message
// on the way out.
class CPhysicsLevelTest : public CPhysicsWorldTest {
protected:
    void SetUp() override
    {
        CPhysicsWorldTest::SetUp();
        ASSERT_TRUE(Send(*m_physics, kMsgInitialise));
        ASSERT_TRUE(m_physics->CreateTerrain());
    }

    void TearDown() override
    {
        Send(*m_physics, kMsgShutdown);
        CPhysicsWorldTest::TearDown();
    }

    // Grid heights from a function of x and z.
    void ShapeGround(const std::function<float(float x, float z)>& height)
    {
        for (int iz = 0; iz < kPoints; ++iz) {
            for (int ix = 0; ix < kPoints; ++ix) {
                m_grid->heights[static_cast<std::size_t>(iz * kPoints + ix)] = height(ix * kCellSize, iz * kCellSize);
            }
        }
    }

    // Frames of the time step until the simulated time has passed.
    void RunFor(float seconds, float dt = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < seconds; t += dt) {
            m_physics->Update(dt);
        }
    }

    dWorldID OdeWorld() const { return GetDynamicsEngine()->GetOdeWorld(); }
    dSpaceID AwakeSpace() const { return GetCollisionEngine()->GetAwakeSpace(); }
    dSpaceID StaticSpace() const { return GetCollisionEngine()->GetStaticSpace(); }

    // A body of the mass carrying the geom, placed at the point.
    dBodyID MakeBody(dGeomID geom, const Vec3& at, dReal mass = 1.0)
    {
        const dBodyID body = dBodyCreate(OdeWorld());
        dMass m;
        dMassSetSphereTotal(&m, mass, 1.0);
        dBodySetMass(body, &m);
        dGeomSetBody(geom, body);
        dBodySetPosition(body, at.x, at.y, at.z);
        return body;
    }
};

}  // namespace gd
