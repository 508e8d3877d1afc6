#pragma once

#include <string>
#include <vector>

namespace gd {

// The texture manager until textures are built: it opens no dictionary and keeps the image search
// path it is given.
class CTextureManager {
public:
    void Startup();
    // Appends the folder and ";" to the search path, once per folder.
    void AddSearchPath(const std::string& folder);
    void Shutdown();

    const std::string& GetSearchPath() const { return m_strSearchPath; }

private:
    std::vector<std::string> m_vecFolders;
    std::string m_strSearchPath;
};

// The program's texture manager.
CTextureManager& GetTextureManager();

}  // namespace gd
