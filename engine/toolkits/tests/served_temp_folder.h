#pragma once

#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ox::testing {

// A fresh temp folder served by a POSIX file system, registered with a newly opened file-system
// manager as its default, as the shell sets up the current folder. Closing closes the manager and
// removes the folder; a fixture closes it before it stops the engine.
class ServedTempFolder {
public:
    ServedTempFolder() = default;
    ServedTempFolder(const ServedTempFolder&) = delete;
    ServedTempFolder& operator=(const ServedTempFolder&) = delete;
    ~ServedTempFolder() { Close(); }

    // False, with nothing left behind, when the folder or its file system cannot be made.
    bool Open(const char* prefix, const char* fileSystemName, std::int32_t openFiles)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return false;
        path_ = pattern + "/";
        FileSystemManagerOpen(-1);
        managerOpen_ = true;
        served_ = PosixFileSystemCreate(openFiles, path_.c_str(), fileSystemName);
        if (served_ == nullptr || FileSystemManagerRegister(served_) != 1) {
            Close();
            return false;
        }
        FileSystemManagerSetDefault(served_);
        return true;
    }

    void Close()
    {
        if (managerOpen_)
            FileSystemManagerClose();
        managerOpen_ = false;
        served_ = nullptr;
        if (!path_.empty())
            std::filesystem::remove_all(path_);
        path_.clear();
    }

    // Ends in '/'.
    const std::string& Path() const { return path_; }
    FileSystem* Served() const { return served_; }

    // Writes the file, making its folders.
    void Write(const std::string& relative, const void* bytes, std::size_t size) const
    {
        std::filesystem::create_directories(std::filesystem::path(path_ + relative).parent_path());
        std::ofstream(path_ + relative, std::ios::binary)
            .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    void Write(const std::string& relative, const std::string& content) const
    {
        Write(relative, content.data(), content.size());
    }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
    {
        Write(relative, bytes.data(), bytes.size());
    }

    std::vector<std::uint8_t> Read(const std::string& relative) const
    {
        std::ifstream in(path_ + relative, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
    FileSystem* served_ = nullptr;
    bool managerOpen_ = false;
};

}  // namespace ox::testing
