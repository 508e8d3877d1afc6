#include "presentation/textures/texture_manager.h"

#include "base/stand_in_calls.h"

#include <algorithm>

namespace gd {

void CTextureManager::Startup()
{
    RecordStandInCall("CTextureManager::Startup");
    m_vecFolders.clear();
    m_strSearchPath.clear();
}

void CTextureManager::AddSearchPath(const std::string& folder)
{
    if (std::find(m_vecFolders.begin(), m_vecFolders.end(), folder) != m_vecFolders.end()) {
        return;
    }
    m_vecFolders.push_back(folder);
    m_strSearchPath += folder + ";";
}

void CTextureManager::Shutdown()
{
    RecordStandInCall("CTextureManager::Shutdown");
}

CTextureManager& GetTextureManager()
{
    static CTextureManager manager;
    return manager;
}

}  // namespace gd
