#pragma once
// Worlds on the null device: the three-sector world the stream, membership and render tests share
// (a split on x whose children overlap, its right child split again on z), a fixture that reads it
// for each test, a camera placed in a world, one drawn frame, and the null device's records.

#include <cstdint>
#include <functional>
#include <vector>

#include "bsp_builder.h"
#include "engine/core/camera.h"
#include "platform/d3d9/null/null_device.h"
#include "world_fixture.h"

namespace ox {
struct Atomic;
struct World;
}  // namespace ox

namespace ox::test {

// The root splits x at 0 (left child up to x = 2, right child from x = -2); the right child splits z
// at 0 (no overlap). Sectors in file order: west (material 0), south-east (material 1), north-east
// (material base 1, so material 1): two materials are needed.
BspWorld ThreeSectorWorld(std::uint32_t flags, std::int32_t sets, const std::vector<Material*>& materials);

World* ReadWorld(const Bytes& bytes);
Bytes WriteWorld(const World* world);
// The world sectors in walk order.
std::vector<WorldSector*> SectorsOf(World* world);

class WorldSceneTest : public WorldTest {
protected:
    void* OpenWindow() override;
    void TearDown() override;
    // A camera in the world at the position, looking along +z (or straight down), far plane 1000.
    Camera* AddCamera(World* world, const Vector3& position, bool lookDown = false);
    // An atomic of a one-quad grid (lit, with normals) on a frame of its own at the position.
    Atomic* AddGridAtomic(World* world, const Vector3& position, std::uint32_t flags = 0);
    // Begin, render the world, end; answers whether the world rendered. The draws the world made
    // (not the camera logo's) are kept in m_drawn; the check, when given, runs before the camera
    // ends (and its logo changes the states).
    bool DrawFrame(Camera* camera, World* world, const std::function<void()>& check = {});
    // Takes the atomic out of its world and frees it with its frame.
    void DiscardAtomic(World* world, Atomic* atomic);
    // Takes the camera out of its world and frees it with its frame and rasters.
    void DiscardCamera(World* world, Camera* camera);
    // Frees what AddCamera and AddGridAtomic made, the world last.
    void Discard(World* world);

    std::vector<Camera*> m_cameras;
    std::vector<d3d9::DrawRecord> m_drawn;
    void* m_window = nullptr;
    std::vector<Atomic*> m_atomics;
};

// The three-sector world with its two materials, read before each test and freed after it.
class ThreeSectorSceneTest : public WorldSceneTest {
protected:
    explicit ThreeSectorSceneTest(std::uint32_t flags) : m_flags(flags) {}
    void SetUp() override;
    void TearDown() override;

    std::vector<Material*> m_materials;
    World* m_world = nullptr;

private:
    std::uint32_t m_flags;
};

}  // namespace ox::test
