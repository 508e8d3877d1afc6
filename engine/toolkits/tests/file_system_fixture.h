#pragma once

#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/tests/served_temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ox::testing {

// A temp folder served by a file system "unc" with 20 slots, registered and the default, as the shell
// sets it up; notifications are recorded. The manager is closed and the folder removed afterwards.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_served.Open("file_system", "unc", 20));
        m_folder = m_served.Path();
        m_unc = m_served.Served();
        FileSystemManagerSetCallback(kFileSystemCallbackNotify, &Record);
        Notifications().clear();
    }

    void TearDown() override { m_served.Close(); }

    static std::vector<int>& Notifications()
    {
        static std::vector<int> codes;
        return codes;
    }

    void WriteFile(const std::string& relative, const std::string& content) const { m_served.Write(relative, content); }

    std::string ReadFile(const std::string& relative) const
    {
        const std::vector<std::uint8_t> bytes = m_served.Read(relative);
        return std::string(bytes.begin(), bytes.end());
    }

    static std::size_t OpenDescriptorCount()
    {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            ++count;
        }
        return count;
    }

    ServedTempFolder m_served;
    std::string m_folder;
    FileSystem* m_unc = nullptr;

private:
    static void Record(int code) { Notifications().push_back(code); }
};

}  // namespace ox::testing
