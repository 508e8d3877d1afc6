/*
 * Hands out textures by file name, reading each file once and keeping the result in a dictionary
 * that is loaded from a texture pack at start-up. Startup has to come before the first request; it
 * also puts the manager's own reader in the engine's callback, which finds files along the search
 * path and falls back on the reader it replaced. A newly read texture marks the dictionary as
 * changed, and Shutdown then writes the pack before destroying the dictionary and restoring the
 * callback.
 */
#include "presentation/textures/texture_manager.h"

#include "engine/core/image_formats.h"
#include "engine/d3d9/d3d9_dds_reader.h"
#include "platform/win32/message_box.h"
#include "skel/shell_report.h"

#include <algorithm>

namespace gd {

namespace {

constexpr int kExitTextureNotLoaded = 1;

// The name as the engine keeps it, so that two names longer than that meet as one texture instead of
// each request loading its file again.
std::string StoredName(const std::string& name)
{
    // One place is left for the terminating zero: with a size of 32, the first 31 characters
    // count.
    return name.substr(0, ox::kTextureNameSize - 1);
}

ox::Texture* FindStored(ox::TextureDictionary* dictionary, const std::string& name)
{
    return ox::TextureDictionaryFindNamedTexture(dictionary, StoredName(name).c_str());
}

void WarnTexturesNotSaved(const char* reason)
{
    const std::string text = std::string("The textures loaded in this run are not saved: ") + kTexturePackPath + " " +
                             reason + "; the file is kept as it was";
    ShellReportWarning(text.c_str());
}

}  // namespace

// Cuts at the last dot, so "a.b.png" gives "a.b"; a name without a dot comes back whole, since
// substr takes npos as "to the end".
std::string GetBaseName(const std::string& fileName)
{
    return fileName.substr(0, fileName.rfind('.'));
}

void CTextureManager::Startup()
{
    const STexturePackRead read = ReadTexturePack();
    m_eFileStatus = read.eStatus;
    // Without a readable pack the run starts on an empty dictionary; the status is kept because it
    // decides in SaveTextures whether the file may be overwritten.
    m_pDictionary = read.pDictionary ? read.pDictionary : ox::TextureDictionaryCreate();
    ox::TextureDictionarySetCurrent(m_pDictionary);
    m_bDirty = false;
    // Fetched before the manager's own reader is set; the other way round, ReadTextureFile would
    // call itself without end.
    m_pPreviousRead = ox::TextureGetReadCallback();
    ox::TextureSetReadCallback(&ReadTextureFile);
    m_vecFolders.clear();
    m_strSearchPath.clear();
}

// Folders are searched in the order they were added, and a repeated one is ignored. "a" and "b"
// give "a;b;".
void CTextureManager::AddSearchPath(const std::string& folder)
{
    if (std::find(m_vecFolders.begin(), m_vecFolders.end(), folder) != m_vecFolders.end()) {
        return;
    }
    m_vecFolders.push_back(folder);
    m_strSearchPath += folder + ";";
    ox::ImageSetPath(m_strSearchPath.c_str());
}

void CTextureManager::RemoveSearchPath(const std::string& folder)
{
    m_vecFolders.erase(std::remove(m_vecFolders.begin(), m_vecFolders.end(), folder), m_vecFolders.end());
    // Rebuilt from the list, since cutting the name out of the text could hit part of another
    // folder's name.
    m_strSearchPath.clear();
    for (const std::string& kept : m_vecFolders) {
        m_strSearchPath += kept + ";";
    }
    ox::ImageSetPath(m_strSearchPath.c_str());
}

ox::Texture* CTextureManager::GetTexture(const std::string& fileName)
{
    if (fileName.empty()) {
        return nullptr;
    }
    if (!m_pDictionary) {
        ReportNotStarted(fileName);
        return nullptr;
    }
    // The extension is dropped, so "car.png" and "car.dds" share the texture "car". The full name
    // is tried next, for textures stored with their extension.
    const std::string baseName = StoredName(GetBaseName(fileName));
    if (ox::Texture* texture = FindStored(m_pDictionary, baseName)) {
        return texture;
    }
    if (ox::Texture* texture = FindStored(m_pDictionary, fileName)) {
        return texture;
    }
    ox::Texture* texture = ox::TextureRead(fileName.c_str(), nullptr);
    if (!texture) {
        // The lines below use the texture unchecked and so count on this call ending the run.
        ShellFatalError(("Could not load texture " + fileName).c_str(), kExitTextureNotLoaded);
    }
    ox::TextureSetName(texture, baseName.c_str());
    ox::TextureDictionaryAddTexture(m_pDictionary, texture);
    m_bDirty = true;
    return texture;
}

// Does nothing when not started or already shut down. Saving has to come before the dictionary is
// destroyed.
void CTextureManager::Shutdown()
{
    if (!m_pDictionary) {
        return;
    }
    if (m_bDirty) {
        SaveTextures();
    }
    ox::TextureDictionaryDestroy(m_pDictionary);
    m_pDictionary = nullptr;
    ox::TextureSetReadCallback(m_pPreviousRead);
}

// Reports the first such request only; the flag is not reset by a later Startup.
void CTextureManager::ReportNotStarted(const std::string& fileName)
{
    if (m_bReportedNotStarted) {
        return;
    }
    m_bReportedNotStarted = true;
    const std::string line =
        "Error: the texture manager is asked for " + fileName + " while it is not started; no texture answers\n";
    OutputDebugStringA(line.c_str());
}

void CTextureManager::SaveTextures() const
{
    // The pack's old contents are not in the dictionary in this case, so writing it out would lose
    // them.
    if (m_eFileStatus == kTextureFileRefused) {
        WarnTexturesNotSaved("could not be read at start-up");
    } else if (!SaveTexturePack(m_pDictionary)) {
        WarnTexturesNotSaved("could not be replaced");
    }
}

// A plain callback without an object, so it reaches its state through GetTextureManager.
ox::Texture* CTextureManager::ReadTextureFile(const char* name, const char*)
{
    const CTextureManager& manager = GetTextureManager();
    // The image path is shared engine state, so it is set again before each read.
    ox::ImageSetPath(manager.m_strSearchPath.c_str());
    const std::string text = name;
    std::string::size_type dds = text.find(".dds");
    if (dds == std::string::npos) {
        dds = text.find(".DDS");
    }
    if (dds != std::string::npos) {
        // The DDS reader takes the name without its extension: "car.dds" is passed as "car".
        return ox::D3D9TextureReadDDS(text.substr(0, dds).c_str());
    }
    ox::Texture* texture = manager.m_pPreviousRead(name, nullptr);
    // A name with an extension gets no second try; only a bare name goes on to the DDS reader.
    if (texture || text.find('.') != std::string::npos) {
        return texture;
    }
    return ox::D3D9TextureReadDDS(name);
}

CTextureManager& GetTextureManager()
{
    static CTextureManager manager;
    return manager;
}

}  // namespace gd
