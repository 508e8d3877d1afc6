#pragma once
// Targets of rays and blasts beside the fixture's cars: primitive geoms that carry a collision
// record, each in the space where the game keeps its kind, and a drone that is nothing but a vehicle
// answering that it is one.

#include "physics/collision_engine.h"
#include "physics/physics.h"
#include "world/tests/vehicle_test_fixture.h"

#include <ode/ode.h>

#include <memory>
#include <vector>

namespace gd {

class CTestDrone : public CVehicle {
public:
    CTestDrone() : CVehicle(40) {}
    bool IsDrone() const override { return true; }
    bool SetVehicleType(std::int32_t) override { return false; }
};

class CombatTest : public VehicleTest {
protected:
    void TearDown() override
    {
        for (const dSpaceID space : m_spaces) {
            dSpaceDestroy(space);
        }
        for (const dGeomID geom : m_geoms) {
            dGeomDestroy(geom);
        }
        VehicleTest::TearDown();
    }

    // An object of its own space inside the awake space, as drones and the tank are kept: a sphere
    // carrying the record at the point.
    void AddOwnSpaceSphere(SGeomUserData& record, const Vec3& at, float radius)
    {
        const dSpaceID space = dSimpleSpaceCreate(GetCollisionEngine()->GetAwakeSpace());
        dSpaceSetCleanup(space, 1);
        const dGeomID sphere = dCreateSphere(space, radius);
        Place(sphere, record, at);
        m_spaces.push_back(space);
    }

    // A geom of the static space (structures, and the projectiles' cylinders for the rays).
    void AddStatic(dGeomID geom, SGeomUserData& record, const Vec3& at)
    {
        dSpaceAdd(GetCollisionEngine()->GetStaticSpace(), geom);
        Place(geom, record, at);
        m_geoms.push_back(geom);
    }

    // A car settled on the ground, its position, orientation and wheels read back from its body.
    CRoadWarrior& SettledCar(const Vec3& at)
    {
        CRoadWarrior& car = SpawnCar(at);
        RunFor(1.0f);
        return car;
    }

private:
    static void Place(dGeomID geom, SGeomUserData& record, const Vec3& at)
    {
        dGeomSetData(geom, &record);
        dGeomSetPosition(geom, at.x, at.y, at.z);
    }

    std::vector<dSpaceID> m_spaces;
    std::vector<dGeomID> m_geoms;
};

}  // namespace gd
