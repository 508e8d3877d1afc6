/*
 * Drives the null device through loss, refusal and recovery and checks what D3D9RestoreDevice does
 * at each stage. A recovery runs the release callback, resets the device, makes the default-pool
 * resources again and runs the restore callback; the tests read that order from a shared event
 * list. The remaining tests check that buffers, states, lights and the scene are usable after the
 * reset. LoseDevice comes before MakeDeviceResettable, and until the second call a restore fails
 * without touching anything.
 */
#include <string>
#include <vector>

#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_immediate_2d.h"
#include "engine/d3d9/d3d9_immediate_3d.h"
#include "engine/d3d9/d3d9_lights.h"
#include "engine/d3d9/tests/d3d9_driver_fixture.h"

namespace ox::testing {
namespace {

// Kept at namespace scope so that the callbacks, which capture nothing, can write to it. It
// outlives a single test, so SetUp empties it.
std::vector<std::string> events;

class D3D9DeviceResetTest : public D3D9DriverTest {
protected:
    void SetUp() override
    {
        D3D9DriverTest::SetUp();
        events.clear();
        Start();
        d3d9Device.releaseCallback = [] { events.push_back("release"); };
        d3d9Device.restoreCallback = [] { events.push_back("restore"); };
    }
};

TEST_F(D3D9DeviceResetTest, WorkingDeviceNeedsNothing)
{
    EXPECT_EQ(D3D9RestoreDevice(), 1);
    EXPECT_EQ(Count("Reset"), 0u);
    EXPECT_TRUE(events.empty());
}

TEST_F(D3D9DeviceResetTest, LostDeviceIsNotResetUntilItCanBe)
{
    // Taken before the loss as the yardstick for the count after the reset: a lower number would
    // mean a resource was not made again, a higher one that something leaked.
    const unsigned resources = Null().DefaultPoolResources();
    Null().LoseDevice();
    EXPECT_EQ(D3D9RestoreDevice(), 0);
    EXPECT_EQ(Count("Reset"), 0u);
    EXPECT_TRUE(events.empty());

    Null().MakeDeviceResettable();
    ASSERT_EQ(D3D9RestoreDevice(), 1);
    EXPECT_EQ(Null().ResetCount(), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"release", "restore"}));
    // The rotating buffers and the 2D and 3D index buffers are back in the default pool and the device
    // works again.
    EXPECT_EQ(Null().DefaultPoolResources(), resources);
    EXPECT_NE(d3d9Immediate2D.indices, nullptr);
    EXPECT_NE(d3d9Immediate3D.indices, nullptr);
    EXPECT_NE(d3d9DynamicVertexBuffers.slots[3].buffer, nullptr);
    EXPECT_EQ(D3D9RestoreDevice(), 1);
}

TEST_F(D3D9DeviceResetTest, RefusedResetLeavesTheDeviceLostAndIsRetried)
{
    Null().LoseDevice();
    Null().MakeDeviceResettable();
    // The windowed retry on the desktop format is refused too.
    Null().FailNextCalls("Reset", D3DERR_INVALIDCALL, 2);
    EXPECT_EQ(D3D9RestoreDevice(), 0);
    // Both attempts belong to the single restore call above.
    EXPECT_EQ(Count("Reset"), 2u);
    EXPECT_EQ(events, std::vector<std::string>{"release"});
    EXPECT_EQ(Null().Cooperative(), d3d9::CooperativeState::NotReset);

    ASSERT_EQ(D3D9RestoreDevice(), 1);
    // The retry releases again although no restore came in between, so a release callback has to
    // cope with being called twice in a row.
    EXPECT_EQ(events, (std::vector<std::string>{"release", "release", "restore"}));
}

TEST_F(D3D9DeviceResetTest, FailedRestoreIsNotSuccessAndTheNextCallResetsAgain)
{
    Null().LoseDevice();
    Null().MakeDeviceResettable();
    // The rotating vertex buffers cannot be made again.
    Null().FailNextCalls("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3D9RestoreDevice(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"release", "restore"}));
    // Here the reset itself went through and the device works again. The flag is what makes the
    // next call reset once more instead of reporting success with buffers missing.
    EXPECT_TRUE(d3d9Device.restorePending);

    ASSERT_EQ(D3D9RestoreDevice(), 1);
    EXPECT_EQ(Null().ResetCount(), 2u);
    EXPECT_FALSE(d3d9Device.restorePending);
    // With the flag cleared, a further call leaves the reset count at 2.
    EXPECT_EQ(D3D9RestoreDevice(), 1);
    EXPECT_EQ(Null().ResetCount(), 2u);
}

TEST_F(D3D9DeviceResetTest, DynamicBuffersComeBackIntoTheirOwners)
{
    IDirect3DVertexBuffer9* owned = nullptr;
    // The address of the variable is handed over, not just filled: after the reset this same
    // variable must hold a usable buffer without being passed in again. It has to stay alive
    // through the reset.
    ASSERT_EQ(D3D9DynamicVertexBufferCreate(4096, &owned), 1);
    ASSERT_NE(owned, nullptr);
    Null().LoseDevice();
    Null().MakeDeviceResettable();
    ASSERT_EQ(D3D9RestoreDevice(), 1);
    ASSERT_NE(owned, nullptr);
    void* data = nullptr;
    EXPECT_EQ(owned->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(owned->Unlock(), D3D_OK);
}

TEST_F(D3D9DeviceResetTest, StatesAndLightsAreSentAgainAfterTheReset)
{
    // The state's value travels inside the pointer argument, so the null pointer in the next call
    // means 0, off. Both values differ from Direct3D's defaults, so finding them after the reset
    // shows that they were sent again.
    ASSERT_EQ(D3D9SetEngineRenderState(kEngineStateCullMode, reinterpret_cast<void*>(std::uintptr_t{D3DCULL_NONE})), 1);
    ASSERT_EQ(D3D9SetEngineRenderState(kEngineStateZWriteEnable, nullptr), 1);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    ASSERT_EQ(D3D9SetLight(2, &light), 1);
    ASSERT_EQ(D3D9EnableLight(2, TRUE), 1);
    Null().LoseDevice();
    Null().MakeDeviceResettable();
    ASSERT_EQ(D3D9RestoreDevice(), 1);
    EXPECT_EQ(Null().RenderState(D3DRS_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(Null().RenderState(D3DRS_ZWRITEENABLE), 0u);
    // Depth testing stays on although depth writing is off.
    EXPECT_EQ(Null().RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(Null().RenderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(Null().State().lights.at(2).Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_TRUE(Null().State().lightEnabled.at(2));
}

TEST_F(D3D9DeviceResetTest, SceneVariantBeginsTheSceneOnceAndForgetsItOnFailure)
{
    ASSERT_EQ(D3D9RestoreDeviceAndBeginScene(), 1);
    EXPECT_TRUE(d3d9Device.sceneBegun);
    // The scene is already open, so the call succeeds without a second BeginScene.
    EXPECT_EQ(D3D9RestoreDeviceAndBeginScene(), 1);
    EXPECT_EQ(Count("BeginScene"), 1u);
    Null().LoseDevice();
    EXPECT_EQ(D3D9RestoreDeviceAndBeginScene(), 0);
    // If the flag stayed set after the failure, a later call would take the scene for open and
    // skip BeginScene.
    EXPECT_FALSE(d3d9Device.sceneBegun);
}

// The reset ends the scene the device was in: the frame's next draw begins it again.
TEST_F(D3D9DeviceResetTest, ResetInTheMiddleOfAFrameBeginsTheSceneAgain)
{
    ASSERT_EQ(D3D9RestoreDeviceAndBeginScene(), 1);
    Null().LoseDevice();
    Null().MakeDeviceResettable();
    ASSERT_EQ(D3D9RestoreDeviceAndBeginScene(), 1);
    EXPECT_EQ(Null().ResetCount(), 1u);
    // One begin before the loss and one after the reset.
    EXPECT_EQ(Count("BeginScene"), 2u);
    EXPECT_TRUE(d3d9Device.sceneBegun);
    EXPECT_TRUE(Null().State().inScene);
}

}  // namespace
}  // namespace ox::testing
