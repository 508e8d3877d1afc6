#pragma once

#include "platform/win32/message_queue.h"
#include "platform/win32/tests/message_queue_drain.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// Windows kept in memory (no display), with a window procedure that records what reaches it. The
// queue is emptied before and after each test, so tests do not see each other's messages.
namespace win32::testing {

inline std::vector<MSG>& ReceivedMessages()
{
    static std::vector<MSG> received;
    return received;
}

inline LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ReceivedMessages().push_back(MSG{window, message, wParam, lParam, 0, POINT{0, 0}});
    return DefWindowProcA(window, message, wParam, lParam);
}

class MemoryWindowTest : public ::testing::Test {
protected:
    static constexpr const char* kClassName = "RecordingWindowClass";

    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &RecordingProcedure;
        windowClass.lpszClassName = kClassName;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        DrainQueue();
        ReceivedMessages().clear();
    }

    void TearDown() override
    {
        for (HWND window : m_created) {
            DestroyWindow(window);
        }
        UnregisterClassA(kClassName, nullptr);
        DrainQueue();
    }

    HWND MakeWindow(int width = 320, int height = 200)
    {
        const HWND window = CreateWindowExA(0, kClassName, "test", 0, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                                            nullptr, nullptr, nullptr, nullptr);
        if (window) {
            m_created.push_back(window);
        }
        return window;
    }

private:
    std::vector<HWND> m_created;
};

}  // namespace win32::testing
