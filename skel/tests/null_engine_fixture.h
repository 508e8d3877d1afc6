/*
 * Fixture base that opens the engine on the null video back end before each test and closes it
 * afterwards. SetUp works in a fixed order: environment, window, engine, then a new temp folder
 * registered as the default file system. TearDown closes the engine, destroys the window and
 * deletes the folder. WriteFile and ReadFile reach that folder directly on the host, so a test can
 * prepare or inspect what the engine's default file system sees.
 */
#pragma once

#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"
#include "platform/win32/window.h"
#include "skel/shell_engine.h"
#include "skel/shell_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The engine opened by the shell on the null back end over a window kept in memory, the shell's main
// window, with a fresh temp folder made the default file system in place of the current folder.
namespace shell_testing {

class NullEngineTest : public ::testing::Test {
protected:
    static constexpr const char* kWindowClass = "NullEngineTestWindow";

    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        ::setenv("SKARNHOLM_NO_MESSAGE_BOX", "1", 1);
        ShellInitialise();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        m_window = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 40, 30, 320, 240, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        GetShellState().window->window = m_window;
        GetShellState().windowActive = 1;
        ASSERT_EQ(ShellOpenEngine(m_window), 1);
        // A failed ASSERT leaves SetUp early, yet gtest still runs TearDown, so this flag tells it
        // whether there is an engine to close.
        m_engineOpen = true;

        std::string pattern = (std::filesystem::temp_directory_path() / "shell_null_engine_XXXXXX").string();
        // mkdtemp replaces the six X's in place, so the pattern must be writable and holds the
        // real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        ox::FileSystem* folder = ox::PosixFileSystemCreate(8, m_folder.c_str(), "temp");
        ASSERT_NE(folder, nullptr);
        ASSERT_EQ(ox::FileSystemManagerRegister(folder), 1);
        ox::FileSystemManagerSetDefault(folder);
    }

    void TearDown() override
    {
        if (m_engineOpen) {
            ShellCloseEngine();
        }
        if (m_window) {
            DestroyWindow(m_window);
        }
        GetShellState().window->window = nullptr;
        UnregisterClassA(kWindowClass, nullptr);
        // Empty when SetUp stopped before the folder was made, and then there is nothing to
        // delete.
        if (!m_folder.empty()) {
            std::filesystem::remove_all(m_folder);
        }
        ::unsetenv("SKARNHOLM_NO_MESSAGE_BOX");
    }

    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_folder + name, std::ios::binary) << text;
    }

    std::string ReadFile(const std::string& name) const
    {
        // A file that does not exist reads as an empty string, the same as an empty file.
        std::ifstream in(m_folder + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    HWND m_window = nullptr;
    bool m_engineOpen = false;
    std::string m_folder;
};

}  // namespace shell_testing
