#pragma once

#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ox::testing {

// A temp folder served by a file system "unc" with 20 slots, registered and the default, as the shell
// sets it up; notifications are recorded. The manager is closed and the folder removed afterwards.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "file_system_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        FileSystemManagerOpen(-1);
        FileSystemManagerSetCallback(kFileSystemCallbackNotify, &Record);
        unc_ = PosixFileSystemCreate(20, folder_.c_str(), "unc");
        ASSERT_NE(unc_, nullptr);
        ASSERT_EQ(FileSystemManagerRegister(unc_), 1);
        FileSystemManagerSetDefault(unc_);
        Notifications().clear();
    }

    void TearDown() override
    {
        FileSystemManagerClose();
        std::filesystem::remove_all(folder_);
    }

    static std::vector<int>& Notifications()
    {
        static std::vector<int> codes;
        return codes;
    }

    void WriteFile(const std::string& relative, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(folder_ + relative).parent_path());
        std::ofstream(folder_ + relative, std::ios::binary) << content;
    }

    std::string ReadFile(const std::string& relative) const
    {
        std::ifstream in(folder_ + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::size_t OpenDescriptorCount()
    {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            ++count;
        }
        return count;
    }

    std::string folder_;
    FileSystem* unc_ = nullptr;

private:
    static void Record(int code) { Notifications().push_back(code); }
};

}  // namespace ox::testing
