#pragma once

// Points the engine's image search path at the textures of a file: the file's path without its
// extension as a folder, then the folder "textures" beside the file, each ending in the shell's path
// separator ("maps\level.bsp" gives "maps\level\;maps\textures\"). The path set, or null when the
// engine refuses it or for a null path.
const char* ShellSetTextureSearchPath(const char* filePath);
