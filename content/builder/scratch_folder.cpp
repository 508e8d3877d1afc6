/*
 * Ties a uniquely named temporary folder to an object's lifetime.
 */
#include "content/builder/scratch_folder.h"

#include <cstdlib>
#include <filesystem>

namespace content {

CScratchFolder::CScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "contentgen-XXXXXX").string();
    // mkdtemp puts the real name into pattern; on failure m_path stays empty and the destructor
    // removes nothing.
    if (::mkdtemp(pattern.data())) {
        m_path = pattern;
    }
}

CScratchFolder::~CScratchFolder()
{
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

}  // namespace content
