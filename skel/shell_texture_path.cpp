/*
 * Builds a two-folder search path from a file's path by string operations alone and hands it to
 * the engine.
 */
#include "skel/shell_texture_path.h"

#include "engine/core/image_formats.h"
#include "skel/shell_window_services.h"

#include <cstdio>
#include <string>

const char* ShellSetTextureSearchPath(const char* filePath)
{
    if (!filePath) {
        return nullptr;
    }
    const std::string path = filePath;
    const std::size_t folderEnd = path.find_last_of("/\\");
    // Without a folder this stays empty, and the textures folder becomes a relative path.
    const std::string folder = folderEnd == std::string::npos ? std::string() : path.substr(0, folderEnd + 1);
    const std::size_t dot = path.find_last_of('.');
    // A dot inside a folder name is no extension: "maps.old\level" keeps its full length as the
    // stem.
    const bool hasExtension = dot != std::string::npos && (folderEnd == std::string::npos || dot > folderEnd);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;

    const char separator = ShellPathSeparator();
    char textures[16];
    std::snprintf(textures, sizeof textures, "textures%c", separator);
    const std::string searchPath = stem + separator + ";" + folder + textures;
    return ox::ImageSetPath(searchPath.c_str()) ? ox::ImageGetPath() : nullptr;
}
