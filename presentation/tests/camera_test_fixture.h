#pragma once
// Views on the engine over the null device on a window of its own, with the world plug-in attached, an
// engine world for
// them to share a camera in, the test neighbour installed in the world's place, a small configured
// screen, and the sound layer's calls recorded so the listener can be read back.

#include "base/config_calls.h"
#include "engine/core/bounding_box.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/world/tests/world_fixture.h"
#include "engine/world/world.h"
#include "platform/fsound/call_log.h"
#include "platform/win32/window.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/tests/camera_test_world.h"
#include "presentation/tests/process_wide_managers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace gd::testing {

// The options the views read; absent keys answer as absent.
struct SCameraOptions {
    static inline std::map<std::string, int> integers;
    static inline std::map<std::string, float> reals;

    static SConfigCalls Calls()
    {
        SConfigCalls calls = DefaultConfigCalls();
        calls.getElementInt = [](const std::string& name, int& out) {
            const auto found = integers.find(name);
            return found != integers.end() && (out = found->second, true);
        };
        calls.getElementFloat = [](const std::string& name, float& out) {
            const auto found = reals.find(name);
            return found != reals.end() && (out = found->second, true);
        };
        return calls;
    }
};

class CameraTest : public ox::test::WorldTest {
protected:
    static constexpr int kScreenWidth = 64;
    static constexpr int kScreenHeight = 48;
    static constexpr const char* kWindowClass = "CameraTestWindow";

    void SetUp() override
    {
        WorldTest::SetUp();
        SCameraOptions::integers = {{"screenWidth", kScreenWidth}, {"screenHeight", kScreenHeight}};
        SCameraOptions::reals.clear();
        m_calls = SCameraOptions::Calls();
        SetConfigCalls(&m_calls);
        const ox::BoundingBox box{{1000.0f, 1000.0f, 1000.0f}, {-1000.0f, -1000.0f, -1000.0f}};
        m_engineWorld = ox::WorldCreate(&box);
        ASSERT_NE(m_engineWorld, nullptr);
        m_world.pEngineWorld = m_engineWorld;
        SetCameraWorld(&m_world);
        fsound::StartRecordingCalls();
    }

    void TearDown() override
    {
        fsound::StopRecordingCalls();
        m_cameras.Clear();
        SetCameraWorld(nullptr);
        if (m_engineWorld) {
            ox::WorldDestroy(m_engineWorld);
        }
        SetConfigCalls(nullptr);
        DeleteProcessWideManagers();
        WorldTest::TearDown();
        DestroyWindow(m_window);
        UnregisterClassA(kWindowClass, nullptr);
    }

    // The views draw their pictures through a window.
    void* OpenWindow() override
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        m_window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, kScreenWidth, kScreenHeight, nullptr, nullptr, nullptr,
                                   nullptr);
        return m_window;
    }

    // A live target of the reading's kind at the position, facing +z unless told.
    SCameraTarget& Target(const CEntity& entity, const Vec3& position = Vec3())
    {
        SCameraTarget& reading = m_world.targets[&entity];
        reading.bAlive = true;
        reading.vPosition = position;
        return reading;
    }

    static ox::Frame* FrameOf(const CCameraEntity& view) { return ox::CameraGetFrame(view.pCamera); }

    static std::vector<fsound::RecordedCall> ListenerCalls()
    {
        std::vector<fsound::RecordedCall> calls;
        for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
            if (call.function == "FSOUND_3D_Listener_SetAttributes") {
                calls.push_back(call);
            }
        }
        return calls;
    }

    HWND m_window = nullptr;
    SConfigCalls m_calls{};
    ox::World* m_engineWorld = nullptr;
    CTestCameraWorld m_world;
    CCameraManager m_cameras;
};

}  // namespace gd::testing
