/*
 * Serves the core's file calls from real files in a temporary folder, through the C library. Open
 * creates the folder, stores its path in the file-scope root and installs the table, whose
 * functions then resolve names against root. Those functions are plain pointers with no object to
 * carry state, so root and opens are shared by the whole program. Close takes the table out before
 * it deletes the folder.
 */
#include "temp_folder_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/file_function_table.h"

namespace ox::test {

namespace {

std::string root;
std::vector<TempFolderFiles::OpenRequest> opens;

// Plain joining works because root ends in '/': with root "/tmp/a_x/" the name "b.tst" gives
// "/tmp/a_x/b.tst".
std::string Resolve(const char* path)
{
    return path[0] == '/' ? std::string(path) : root + path;
}

std::FILE* AsFile(FileSystemFile* file)
{
    return reinterpret_cast<std::FILE*>(file);
}

std::FILE* AsFile(const FileSystemFile* file)
{
    return reinterpret_cast<std::FILE*>(const_cast<FileSystemFile*>(file));
}

FileSystemFile* OpenFile(const char* path, const char* mode)
{
    // Recorded before the attempt, so failed opens are listed too, under the name as asked.
    opens.push_back(TempFolderFiles::OpenRequest{path, mode});
    return reinterpret_cast<FileSystemFile*>(std::fopen(Resolve(path).c_str(), mode));
}

int CloseFile(FileSystemFile* file)
{
    return std::fclose(AsFile(file));
}

std::size_t ReadFile(void* buffer, std::size_t itemSize, std::size_t count, FileSystemFile* file)
{
    return std::fread(buffer, itemSize, count, AsFile(file));
}

std::size_t WriteFile(const void* buffer, std::size_t itemSize, std::size_t count, FileSystemFile* file)
{
    return std::fwrite(buffer, itemSize, count, AsFile(file));
}

int SeekFile(FileSystemFile* file, long offset, int origin)
{
    static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) {
        return -1;
    }
    return std::fseek(AsFile(file), offset, kOrigins[origin]) == 0 ? 0 : -1;
}

long TellFile(const FileSystemFile* file)
{
    return std::ftell(AsFile(file));
}

int FileAtEnd(const FileSystemFile* file)
{
    return std::feof(AsFile(file));
}

int FileExists(const char* path)
{
    struct stat status {};
    return ::stat(Resolve(path).c_str(), &status) == 0 ? 1 : 0;
}

constexpr FileFunctionTable kTable{&OpenFile, &CloseFile, &ReadFile,  &WriteFile,
                                   &SeekFile, &TellFile,  &FileAtEnd, &FileExists};

}  // namespace

bool TempFolderFiles::Open(const char* prefix)
{
    Close();
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so pattern must be writable and afterwards holds
    // the folder's real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    m_path = pattern + "/";
    root = m_path;
    opens.clear();
    FileFunctionTableInstall(&kTable);
    return true;
}

void TempFolderFiles::Close()
{
    // An empty path marks a folder that is not open, so a repeated Close leaves the installed
    // table alone.
    if (m_path.empty()) {
        return;
    }
    FileFunctionTableInstall(nullptr);
    std::filesystem::remove_all(m_path);
    m_path.clear();
    root.clear();
}

void TempFolderFiles::Write(const std::string& relative, const std::string& content) const
{
    std::filesystem::create_directories(std::filesystem::path(m_path + relative).parent_path());
    // The temporary stream closes at the end of the statement, so the content is flushed before
    // Write returns.
    std::ofstream(m_path + relative, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::vector<std::uint8_t> TempFolderFiles::Read(const std::string& relative) const
{
    // A file that cannot be opened yields an empty vector, the same as an empty file.
    std::ifstream in(m_path + relative, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<TempFolderFiles::OpenRequest>& TempFolderFiles::Opens()
{
    return opens;
}

}  // namespace ox::test
