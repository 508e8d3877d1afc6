#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

// A private run folder for one test: a temporary directory holding scripts/, made the working
// directory for the test's lifetime (the game opens ".\scripts\..." relative to it).
class RunFolder {
public:
    RunFolder() : m_previous(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "skarnholm-run-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        m_root = pattern;
        std::filesystem::create_directory(m_root / "scripts");
        std::filesystem::current_path(m_root);
    }
    ~RunFolder()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    void Write(const std::string& relativePath, const std::string& text) const
    {
        std::ofstream(m_root / relativePath, std::ios::binary) << text;
    }

    std::string Read(const std::string& relativePath) const
    {
        std::ifstream in(m_root / relativePath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const std::filesystem::path& Root() const { return m_root; }
    // The working directory the test started in.
    const std::filesystem::path& Previous() const { return m_previous; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};
