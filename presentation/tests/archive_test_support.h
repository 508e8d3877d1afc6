/*
 * Builds zip archives in memory with the archive writer, opens them again with the reader and
 * unpacks their items, so that tests can compare what went in with what comes out. MakeArchive
 * gives the bytes, OpenMemoryArchive turns them into a handle, and UnzipToString reads an item
 * through that handle, which the test closes itself. Tests that touch the disk first create a
 * CArchiveTempFolder, because names without a folder are looked up under the current folder.
 */
#pragma once

#include "presentation/archive_reader.h"
#include "presentation/archive_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gd {

// A fresh folder for one test, made the current folder while the test runs (relative targets are
// unpacked under the current folder), removed afterwards.
class CArchiveTempFolder {
public:
    CArchiveTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "archive-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs the string's own writable
        // buffer.
        m_path = ::mkdtemp(pattern.data());
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
    }
    ~CArchiveTempFolder()
    {
        // Leaving the folder comes before removing it, so the process never stands in a deleted
        // folder. The error code keeps a failed removal from throwing out of the destructor.
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string Path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

inline std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline void WriteTestFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SArchiveTestItem {
    std::string name;
    std::string data;
    bool folder = false;
};

// An archive made in memory by the writer.
inline std::vector<std::uint8_t> MakeArchive(const std::vector<SArchiveTestItem>& items)
{
    SArchiveHandle* writer = CreateArchiveWriter(nullptr, 1 << 20, kArchiveMemory);
    EXPECT_NE(writer, nullptr);
    for (const SArchiveTestItem& item : items) {
        EXPECT_EQ(AddArchiveItem(writer, item.name.c_str(), item.data.data(),
                                 static_cast<std::uint32_t>(item.data.size()),
                                 item.folder ? kArchiveFolder : kArchiveMemory),
                  kArchiveOk)
            << item.name;
    }
    void* block = nullptr;
    std::uint32_t length = 0;
    EXPECT_EQ(GetArchiveMemory(writer, &block, &length), kArchiveOk);
    // The bytes are copied while the writer is still open, so the result does not depend on what
    // closing does to the block.
    std::vector<std::uint8_t> archive(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + length);
    EXPECT_EQ(CloseArchiveWriter(writer), kArchiveOk);
    return archive;
}

inline SArchiveHandle* OpenMemoryArchive(const std::vector<std::uint8_t>& archive)
{
    return OpenArchive(archive.data(), static_cast<std::uint32_t>(archive.size()), kArchiveMemory);
}

// The whole of an item, unpacked into a block of its stated size; the second call must find the end.
inline std::string UnzipToString(SArchiveHandle* handle, std::int32_t index, std::uint32_t* finalCode)
{
    SArchiveEntry entry;
    *finalCode = GetArchiveItem(handle, index, &entry);
    if (*finalCode != kArchiveOk) {
        return {};
    }
    std::string data(entry.uncompressedSize, '\0');
    *finalCode = UnzipArchiveItem(handle, index, data.data(), entry.uncompressedSize, kArchiveMemory);
    if (*finalCode == kArchiveMore) {
        // A block of exactly the stated size can be full before the end is noticed. One spare byte
        // lets the reader go on and report the end, so kArchiveOk means that nothing was left.
        char rest = 0;
        *finalCode = UnzipArchiveItem(handle, index, &rest, 1, kArchiveMemory);
    }
    return data;
}

}  // namespace gd
