// The sky box on the null device: the copy it keeps, where and with which depth states it draws, and
// what it does without a sky.

#include "presentation/effects/skybox.h"

#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/tests/model_test_fixture.h"
#include "presentation/textures/texture_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gd {

namespace {

// Reads a state back from the device record, so the tests see what is really in force and not what
// the sky box meant to set.
std::uintptr_t RenderState(ox::EngineRenderState state)
{
    std::uintptr_t value = 0;
    ox::engineInstance->deviceRecord.getRenderState(state, &value);
    return value;
}

void SetRenderState(ox::EngineRenderState state, std::uintptr_t value)
{
    // The value travels in the pointer argument itself, so 1 is passed as the address 1 and not as
    // a pointer to a 1.
    ox::engineInstance->deviceRecord.setRenderState(state, reinterpret_cast<void*>(value));
}

// The depth states in force at each atomic's draw.
struct SDrawnStates {
    std::uintptr_t zTest;
    std::uintptr_t zWrite;
};
// Shared by the tests because a render callback is a plain function with no room for context.
// SetUp empties it, so each test counts its own draws alone.
std::vector<SDrawnStates> g_drawn;

// Takes the place of an atomic's render callback and draws nothing. It has to read the states
// here, during the draw, because Render has put them back by the time it returns.
ox::Atomic* RecordDraw(ox::Atomic* atomic)
{
    g_drawn.push_back({RenderState(ox::kEngineStateZTestEnable), RenderState(ox::kEngineStateZWriteEnable)});
    return atomic;
}

ox::Atomic* InstallRecorder(ox::Atomic* atomic, void*)
{
    atomic->renderCallback = &RecordDraw;
    return atomic;
}

void ExpectVector(const ox::Vector3& actual, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(actual.x, x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, z, 1e-4f) << what;
}

class SkyboxTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // One part gives one recorded draw for each Render, which the count of three further down
        // relies on.
        Write("sky.oxs", {test_models::SPart(kNoComponentId, Vec3(), 2.0f, 1.0f)});
        g_drawn.clear();
    }

    void TearDown() override
    {
        // The sky goes before the base fixture is torn down, and the search path that Load added
        // is taken out of the shared texture manager.
        m_sky.Release();
        GetTextureManager().RemoveSearchPath("data/textures/skybox/");
        ModelTest::TearDown();
    }

    ox::Frame* SkyFrame() const { return ox::AtomicGroupGetFrame(m_sky.GetAtomicGroup()); }

    CSkybox m_sky;
    CCameraEntity m_view;
};

TEST_F(SkyboxTest, LoadKeepsACopyTurnedHalfATurnAboutUpAndScaledByFour)
{
    ASSERT_TRUE(m_sky.Load("sky.oxs"));
    ASSERT_NE(m_sky.GetAtomicGroup(), nullptr);
    // The sky must own a separate group; otherwise its turn and scale would show on every other
    // user of the model manager's group.
    EXPECT_NE(m_sky.GetAtomicGroup(), GetModelManager().AddModel("sky.oxs")->pAtomicGroup);
    EXPECT_NE(GetTextureManager().GetSearchPath().find("data/textures/skybox/;"), std::string::npos);
    const ox::Matrix& matrix = SkyFrame()->modelling;
    // A half turn about y negates x and z, and the scale multiplies by four: right (1,0,0) becomes
    // (-4,0,0), at (0,0,1) becomes (0,0,-4), and up only grows to (0,4,0).
    ExpectVector(matrix.right, -4.0f, 0.0f, 0.0f, "right");
    ExpectVector(matrix.up, 0.0f, 4.0f, 0.0f, "up");
    ExpectVector(matrix.at, 0.0f, 0.0f, -4.0f, "at");
    ExpectVector(matrix.pos, 0.0f, 0.0f, 0.0f, "position");
}

TEST_F(SkyboxTest, RenderCentresTheSky80UnitsAboveEachViewWithDepthOffAndRestoresIt)
{
    ASSERT_TRUE(m_sky.Load("sky.oxs"));
    ox::AtomicGroupForAllAtomics(m_sky.GetAtomicGroup(), &InstallRecorder, nullptr);
    // Both states start at 1, so the 0 seen during a draw and the 1 seen after it can be told
    // apart.
    SetRenderState(ox::kEngineStateZTestEnable, 1);
    SetRenderState(ox::kEngineStateZWriteEnable, 1);
    // The last view repeats the first, so an offset that added up would show: (10, 5, -20) must
    // give the centre (10, 85, -20) both times.
    const Vec3 views[] = {Vec3(10.0f, 5.0f, -20.0f), Vec3(-300.0f, 40.0f, 700.0f), Vec3(10.0f, 5.0f, -20.0f)};
    for (const Vec3& where : views) {
        m_view.vPosition = where;
        m_sky.Render(&m_view);
        ExpectVector(SkyFrame()->modelling.pos, where.x, where.y + 80.0f, where.z, "sky centre");
        ExpectVector(SkyFrame()->modelling.right, -4.0f, 0.0f, 0.0f, "turn and scale kept");
        EXPECT_EQ(RenderState(ox::kEngineStateZTestEnable), 1u);
        EXPECT_EQ(RenderState(ox::kEngineStateZWriteEnable), 1u);
    }
    ASSERT_EQ(g_drawn.size(), 3u);
    for (const SDrawnStates& drawn : g_drawn) {
        EXPECT_EQ(drawn.zTest, 0u);
        EXPECT_EQ(drawn.zWrite, 0u);
    }
}

TEST_F(SkyboxTest, WithoutASkyOrAViewRenderDrawsNothingAndReleaseIsHarmlessTwice)
{
    SetRenderState(ox::kEngineStateZTestEnable, 1);
    EXPECT_FALSE(m_sky.Load(""));
    // No load has succeeded yet, so Render has a view but no sky and must leave the depth test at
    // 1.
    m_sky.Render(&m_view);
    EXPECT_EQ(RenderState(ox::kEngineStateZTestEnable), 1u);
    ASSERT_TRUE(m_sky.Load("sky.oxs"));
    ox::AtomicGroupForAllAtomics(m_sky.GetAtomicGroup(), &InstallRecorder, nullptr);
    // Here the sky is loaded and only the view is missing; with the recorder installed, any draw
    // would end up in g_drawn.
    m_sky.Render(nullptr);
    m_sky.Release();
    EXPECT_EQ(m_sky.GetAtomicGroup(), nullptr);
    m_sky.Release();
    m_sky.Render(&m_view);
    EXPECT_TRUE(g_drawn.empty());
}

}  // namespace

}  // namespace gd
