// Collides a terrain of arbitrary heights (NaN and infinities included) with a geom of any kind,
// size, place and turn, in both orders. Nothing may trip ODE's checks or the sanitizers, and the
// contacts stay within the room given and name the two geoms.
//
// Input: cells per side, side length, then a height for every node a collision can ask for, then the
// geom: its kind, three sizes, its position, its quaternion, a ray direction and the room for contacts.
// Missing bytes read as zeros. Finite values are folded into the ranges a level can hold (heights and
// places within 100,000 units, sizes from 0.01 to 1,000): beyond them ODE's own colliders lose the
// precision to tell a hit's normal, while NaN and infinities go through as they are.
#include "physics/geom_transform.h"
#include "physics/mesh_data_store.h"
#include "physics/ode_session.h"
#include "physics/terrain_geom.h"
#include "physics/tests/test_meshes.h"
#include "platform/win32/fatal_error.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr dReal kReach = 100000.0;
constexpr dReal kSmallest = 0.01;
constexpr dReal kLargest = 1000.0;

class CInput {
public:
    CInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    float Float()
    {
        std::uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }
    // Finite values within a level's reach; NaN and infinities as they are.
    dReal Coordinate()
    {
        const dReal value = Float();
        return std::isfinite(value) ? std::fmod(value, kReach) : value;
    }
    dReal Size()
    {
        const dReal value = std::fabs(Float());
        return std::isfinite(value) ? kSmallest + std::fmod(value, kLargest - kSmallest) : kSmallest;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct SField {
    int nodesPerSide;
    dReal nodeLength;
    std::vector<float> heights;
};

// The height of the nearest node, any point beyond the table taking its border.
dReal NearestNodeHeight(void* data, dReal x, dReal z)
{
    const SField& field = *static_cast<const SField*>(data);
    auto index = [&](dReal coordinate) {
        const dReal node = std::round(coordinate / field.nodeLength);
        if (!(node > 0)) {
            return 0;
        }
        return node >= field.nodesPerSide - 1 ? field.nodesPerSide - 1 : static_cast<int>(node);
    };
    return field.heights[static_cast<std::size_t>(index(z) * field.nodesPerSide + index(x))];
}

void AbortOnFatalError(const char* text, int)
{
    std::fprintf(stderr, "fatal error: %s\n", text);
    std::abort();
}

dGeomID MakeSolid(int kind, dReal a, dReal b, dReal c)
{
    switch (kind % 3) {
    case 0:
        return dCreateSphere(nullptr, a);
    case 1:
        return dCreateBox(nullptr, a, b, c);
    default:
        return dCreateCapsule(nullptr, a, b);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool opened = [] {
        win32::SetFatalErrorSink(&AbortOnFatalError);
        return gd::OpenOde();
    }();
    static gd::CMeshDataStore meshes;
    static const gd::CCollisionMesh mesh = gd::MakeBoxMesh(gd::Vec3(1.0f, 0.5f, 2.0f));
    if (!opened) {
        std::abort();
    }
    CInput input(data, size);

    const int cells = 1 + input.Byte() % 16;
    const dReal side = input.Size() * 10.0;
    SField field{cells + 3, side / cells, {}};
    for (int i = 0; i < field.nodesPerSide * field.nodesPerSide; ++i) {
        field.heights.push_back(static_cast<float>(input.Coordinate()));
    }
    const dGeomID terrain = gd::dCreateTerrainCallback(nullptr, 0.0, input.Float(), side, cells);
    dGeomSetData(terrain, &field);
    gd::dGeomTerrainCallbackSetCallback(terrain, &NearestNodeHeight);

    const int kind = input.Byte();
    const dReal a = input.Size();
    const dReal b = input.Size();
    const dReal c = input.Size();
    dGeomID geom = nullptr;
    switch (kind % 6) {
    case 0:
    case 1:
    case 2:
        geom = MakeSolid(kind, a, b, c);
        break;
    case 3:
        geom = dCreateRay(nullptr, a);
        break;
    case 4:
        geom = gd::CreateGeomTransform(nullptr);
        gd::SetTransformedGeom(geom, MakeSolid(kind / 6, a, b, c));
        break;
    default:
        geom = dCreateTriMesh(nullptr, meshes.Get(mesh, "the fuzz target"), nullptr, nullptr, nullptr);
        break;
    }
    const dReal x = input.Coordinate();
    const dReal y = input.Coordinate();
    const dReal z = input.Coordinate();
    dGeomSetPosition(geom, x, y, z);
    // Orientations are unit quaternions, or NaN after a runaway.
    dQuaternion turn = {input.Float(), input.Float(), input.Float(), input.Float()};
    const dReal norm = std::sqrt(turn[0] * turn[0] + turn[1] * turn[1] + turn[2] * turn[2] + turn[3] * turn[3]);
    if (std::isfinite(norm) && norm > 1e-3) {
        for (dReal& part : turn) {
            part /= norm;
        }
    } else if (!std::isnan(norm)) {
        turn[0] = 1;
        turn[1] = turn[2] = turn[3] = 0;
    }
    dGeomSetQuaternion(geom, turn);
    if (dGeomGetClass(geom) == dRayClass) {
        // ODE normalises the direction itself and refuses one that has none.
        dReal direction[3] = {input.Float(), input.Float(), input.Float()};
        const dReal length =
            std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
        if (!(length > 1e-6) || !std::isfinite(length)) {
            direction[0] = 0;
            direction[1] = -1;
            direction[2] = 0;
        }
        dGeomRaySet(geom, x, y, z, direction[0], direction[1], direction[2]);
    }
    const int room = 1 + input.Byte() % 32;

    std::vector<dContactGeom> contacts(static_cast<std::size_t>(room));
    for (const bool terrainFirst : {true, false}) {
        const int found = terrainFirst ? dCollide(terrain, geom, room, contacts.data(), sizeof(dContactGeom))
                                       : dCollide(geom, terrain, room, contacts.data(), sizeof(dContactGeom));
        if (found < 0 || found > room) {
            std::abort();
        }
        for (int i = 0; i < found; ++i) {
            const dContactGeom& contact = contacts[static_cast<std::size_t>(i)];
            if ((contact.g1 == terrain) == (contact.g2 == terrain)) {
                std::abort();
            }
        }
    }
    dGeomDestroy(geom);
    dGeomDestroy(terrain);
    return 0;
}
