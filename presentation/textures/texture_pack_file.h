#pragma once
// The texture file, textures.pak: one texture-dictionary chunk as the engine writes it, with every
// texture in the format of the driver that wrote it. It is read through the engine's file system and
// replaced whole (a temporary file renamed over it), so that a failed save leaves the old file.

#include "engine/core/texture.h"

namespace gd {

// The path of the texture file, as the data names it.
extern const char* const kTexturePackPath;

// What reading the texture file found.
enum ETextureFileStatus : int {
    kTextureFileMissing = 0,      // no file could be opened
    kTextureFileRead = 1,         // the dictionary came from the file
    kTextureFileOtherDevice = 2,  // the file was written by another driver
    kTextureFileRefused = 3,      // no dictionary chunk, or one that is broken
};

struct STexturePackRead {
    ox::TextureDictionary* pDictionary;  // null unless the file was read
    ETextureFileStatus eStatus;
};

STexturePackRead ReadTexturePack();

// False when the dictionary cannot be written or the file cannot be replaced; the file is then as it was.
bool SaveTexturePack(const ox::TextureDictionary* dictionary);

}  // namespace gd
