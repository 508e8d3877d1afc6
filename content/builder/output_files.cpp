/*
 * Reads and writes whole files in binary mode, so text keeps its line ends byte for byte on any
 * platform. Both writers go through WriteBytes, which makes the folders first and replaces an
 * existing file.
 */
#include "content/builder/output_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace content {

namespace {

bool WriteBytes(const std::string& path, const char* data, std::size_t size)
{
    MakeParentFolders(path);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data, static_cast<std::streamsize>(size));
    // A stream that did not open stays failed through the write, so this check reports a failed
    // open too.
    return file.good();
}

}  // namespace

void MakeParentFolders(const std::string& path)
{
    // A folder that cannot be made shows as the file that cannot be written.
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent, and there is nothing to make.
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ignored);
    }
}

bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return WriteBytes(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    return WriteBytes(path, text.data(), text.size());
}

bool ReadTextFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    // Replaces what the caller's string held; when the file does not open, the string is left as
    // it was.
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool ReadBinaryFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace content
