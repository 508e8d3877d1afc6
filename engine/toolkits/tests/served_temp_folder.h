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
        if (::mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        m_path = pattern + "/";
        FileSystemManagerOpen(-1);
        m_managerOpen = true;
        m_served = PosixFileSystemCreate(openFiles, m_path.c_str(), fileSystemName);
        if (m_served == nullptr || FileSystemManagerRegister(m_served) != 1) {
            Close();
            return false;
        }
        FileSystemManagerSetDefault(m_served);
        return true;
    }

    void Close()
    {
        if (m_managerOpen) {
            FileSystemManagerClose();
        }
        m_managerOpen = false;
        m_served = nullptr;
        if (!m_path.empty()) {
            std::filesystem::remove_all(m_path);
        }
        m_path.clear();
    }

    // Ends in '/'.
    const std::string& Path() const { return m_path; }
    FileSystem* Served() const { return m_served; }

    // Writes the file, making its folders.
    void Write(const std::string& relative, const void* bytes, std::size_t size) const
    {
        std::filesystem::create_directories(std::filesystem::path(m_path + relative).parent_path());
        std::ofstream(m_path + relative, std::ios::binary)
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
        std::ifstream in(m_path + relative, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
    FileSystem* m_served = nullptr;
    bool m_managerOpen = false;
};

}  // namespace ox::testing
