/*
 * Holds the pointer to the installed file functions and a fallback table of stubs that fail.
 * FileFunctionTableGet picks between them on each call, so callers get a usable table without
 * testing for null.
 */
#include "engine/core/file_function_table.h"

namespace ox {

namespace {

FileSystemFile* OpenNothing(const char*, const char*)
{
    return nullptr;
}

int CloseNothing(FileSystemFile*)
{
    return -1;
}

std::size_t ReadNothing(void*, std::size_t, std::size_t, FileSystemFile*)
{
    return 0;
}

std::size_t WriteNothing(const void*, std::size_t, std::size_t, FileSystemFile*)
{
    return 0;
}

int SeekNowhere(FileSystemFile*, long, int)
{
    return -1;
}

long TellNowhere(const FileSystemFile*)
{
    return -1;
}

int AlwaysAtEnd(const FileSystemFile*)
{
    // Lets loops that read until the end of the file stop, since ReadNothing moves nothing.
    return 1;
}

int NothingExists(const char*)
{
    return 0;
}

// The entries must follow the member order of FileFunctionTable.
constexpr FileFunctionTable kNoFiles{&OpenNothing, &CloseNothing, &ReadNothing, &WriteNothing,
                                     &SeekNowhere, &TellNowhere,  &AlwaysAtEnd, &NothingExists};

const FileFunctionTable* installed = nullptr;

}  // namespace

const FileFunctionTable& FileFunctionTableGet()
{
    return installed != nullptr ? *installed : kNoFiles;
}

void FileFunctionTableInstall(const FileFunctionTable* table)
{
    installed = table;
}

}  // namespace ox
