#pragma once
// The game's one texture dictionary. Start-up reads textures.pak, which holds every texture of past
// runs in the driver's own format; textures not in it are loaded from image files along the search
// folders, named by their base names ("hud.png" is "hud"), and kept until shut-down, which saves the
// dictionary when it grew. The file is replaced whole or not at all, and never when start-up could
// not read it: a file the game does not understand is the player's, not the game's to overwrite.

#include "engine/core/texture.h"
#include "presentation/textures/texture_pack_file.h"

#include <string>
#include <vector>

namespace gd {

class CTextureManager {
public:
    // Reads the texture file or starts an empty dictionary, makes it current and installs
    // ReadTextureFile as the engine's texture-read function. The search folders start empty.
    void Startup();
    // Adds the folder once, in the order added, and gives the image readers the joined path.
    void AddSearchPath(const std::string& folder);
    void RemoveSearchPath(const std::string& folder);
    // The texture of the file's base name, loaded on first use; null for an empty name, and outside
    // start-up to shut-down, where the first such call is reported. A texture that cannot be loaded
    // ends the program with exit code 1. The caller takes no reference:
    // textures live until shut-down.
    ox::Texture* GetTexture(const std::string& fileName);
    // Saves the dictionary when a texture was added, destroys it with its textures and gives the engine
    // its own texture-read function back. Nothing when not started.
    void Shutdown();

    // The engine's texture-read function while the manager runs: ".dds" names to the driver's DDS
    // reader, other names with an extension to the engine's image readers, names without one to the
    // image readers first and then to the DDS reader. The mask is not used.
    static ox::Texture* ReadTextureFile(const char* name, const char* mask);

    // Every search folder followed by ";".
    const std::string& GetSearchPath() const { return m_strSearchPath; }
    ETextureFileStatus GetFileStatus() const { return m_eFileStatus; }
    ox::TextureDictionary* GetDictionary() const { return m_pDictionary; }

private:
    // Writes the texture file unless start-up refused it; a warning says when it is kept as it was.
    void SaveTextures() const;
    // One "Error: " line to the debugger output for the first texture asked for while not started:
    // there is no dictionary to answer from or add to.
    void ReportNotStarted(const std::string& fileName);

    ox::TextureDictionary* m_pDictionary = nullptr;
    ox::TextureReadFunction m_pPreviousRead = nullptr;
    std::string m_strSearchPath;
    std::vector<std::string> m_vecFolders;
    ETextureFileStatus m_eFileStatus = kTextureFileMissing;
    bool m_bDirty = false;  // a texture was added since start-up
    bool m_bReportedNotStarted = false;
};

// The text before the last "." (the whole name when it has none).
std::string GetBaseName(const std::string& fileName);

// The program's texture manager.
CTextureManager& GetTextureManager();

}  // namespace gd
