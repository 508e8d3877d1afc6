#pragma once
// Textures (engine plug-in 0x408): named rasters with a mask name, a filter mode and addressing
// modes, and texture dictionaries, the named sets in which textures are looked up and loaded.

#include <cstddef>
#include <cstdint>

#include "engine/core/frame.h"
#include "engine/core/list_link.h"
#include "engine/core/plugin_registry.h"

namespace ox {

struct FreeList;
struct Image;
struct Raster;
struct TextureDictionary;

constexpr std::int32_t kTextureNameSize = 32;

struct Texture {
    Raster* raster;
    TextureDictionary* dictionary;
    ListLink inDictionary;
    char name[kTextureNameSize];
    char mask[kTextureNameSize];
    std::uint8_t filterMode;
    std::uint8_t addressing;  // U in the low four bits, V in the high four
    std::int32_t refCount;
};

// The object type of dictionaries.
constexpr std::uint8_t kObjectTypeTextureDictionary = 6;

struct TextureDictionary {
    ObjectHeader header;
    ListLink textures;  // newest first
    ListLink inModule;
};

constexpr std::uint8_t kTextureFilterDefault = 1;
constexpr std::uint8_t kTextureAddressingDefault = 0x11;
// Filter modes 3 to 6 sample between mip levels.
constexpr std::uint8_t kTextureFilterFirstMipmapped = 3;
constexpr std::uint8_t kTextureFilterLastMipmapped = 6;

using TextureReadFunction = Texture* (*)(const char* name, const char* mask);
using TextureFindFunction = Texture* (*)(const char* name);
using TextureMipmapGenerationFunction = Raster* (*)(Raster* raster, Image* image);
using TextureMipmapNameFunction = int (*)(char* name, char* mask, std::uint8_t level, std::int32_t creationFlags);
using TextureCallback = Texture* (*)(Texture* texture, void* data);
using TextureDictionaryCallback = TextureDictionary* (*)(TextureDictionary* dictionary, void* data);

// The module's area in the engine instance.
struct TextureModule {
    ListLink dictionaries;  // newest first
    FreeList* textures;
    FreeList* dictionaryList;
    TextureDictionary* current;
    TextureReadFunction read;
    TextureFindFunction find;
    std::int32_t mipmapping;
    std::int32_t autoMipmapping;
    void* buffer;
    std::uint16_t bufferSize;
    TextureMipmapGenerationFunction generateMipmaps;
    TextureMipmapNameFunction mipmapName;
    TextureDictionary* defaultDictionary;
    Raster* logo;
};

TextureModule* TextureModuleData();

void* TextureModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* TextureModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Take effect at the next module open.
std::int32_t TextureSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
std::int32_t TextureDictionarySetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

Texture* TextureCreate(Raster* raster);
int TextureDestroy(Texture* texture);
// A slot that holds a counted reference: holding takes a reference to the new texture (null for none)
// before the slot's old one is released; releasing empties the slot.
void TextureSlotHold(Texture** slot, Texture* texture);
void TextureSlotRelease(Texture** slot);
// Copies at most size - 1 characters and a terminator; a longer text is cut with error 0x8000001e.
void TextureCopyName(char* buffer, std::size_t size, const char* text);
// A string of more than 31 characters is cut to 31 with error 0x8000001e.
Texture* TextureSetName(Texture* texture, const char* name);
Texture* TextureSetMaskName(Texture* texture, const char* mask);
// Through the driver for a raster; null clears the field.
Texture* TextureSetRaster(Texture* texture, Raster* raster);

// Bits 0-7 the filter mode, 8-11 U addressing, 12-15 V addressing.
std::uint32_t TextureGetFilterAddressing(const Texture* texture);
void TextureSetFilterAddressing(Texture* texture, std::uint32_t word);

// A texture of the current dictionary by name with one more reference, or one newly read.
Texture* TextureRead(const char* name, const char* mask);
int TextureSetFindCallback(TextureFindFunction find);
int TextureSetReadCallback(TextureReadFunction read);
TextureFindFunction TextureGetFindCallback();
TextureReadFunction TextureGetReadCallback();

int TextureSetMipmapping(std::int32_t on);
int TextureSetAutoMipmapping(std::int32_t on);
// Both settings at once.
int TextureSetMipmappingAll(std::int32_t on);
std::int32_t TextureGetMipmapping();
std::int32_t TextureGetAutoMipmapping();
int TextureSetMipmapGenerationCallback(TextureMipmapGenerationFunction generate);
int TextureSetMipmapNameCallback(TextureMipmapNameFunction name);
TextureMipmapGenerationFunction TextureGetMipmapGenerationCallback();
TextureMipmapNameFunction TextureGetMipmapNameCallback();
int TextureGenerateMipmaps(Raster* raster, Image* image);
int TextureMakeMipmapName(char* name, char* mask, std::uint8_t level, std::int32_t creationFlags);

TextureDictionary* TextureDictionaryCreate();
int TextureDictionaryDestroy(TextureDictionary* dictionary);
Texture* TextureDictionaryAddTexture(TextureDictionary* dictionary, Texture* texture);
Texture* TextureDictionaryRemoveTexture(Texture* texture);
// Names compare ignoring ASCII letter case; the reference count is not changed.
Texture* TextureDictionaryFindNamedTexture(TextureDictionary* dictionary, const char* name);
TextureDictionary* TextureDictionaryForAllTextures(TextureDictionary* dictionary, TextureCallback callback, void* data);
int TextureDictionaryForAll(TextureDictionaryCallback callback, void* data);
TextureDictionary* TextureDictionarySetCurrent(TextureDictionary* dictionary);
TextureDictionary* TextureDictionaryGetCurrent();
// The texture whose dictionary link this is.
Texture* TextureFromDictionaryLink(ListLink* link);

std::int32_t TextureRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                   PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t TextureDictionaryRegisterPlugin(std::int32_t size, std::uint32_t pluginId,
                                             PluginObjectConstructor constructor, PluginObjectDestructor destructor,
                                             PluginObjectCopy copy);
std::int32_t TextureGetPluginOffset(std::uint32_t pluginId);
std::int32_t TextureDictionaryGetPluginOffset(std::uint32_t pluginId);
std::int32_t TextureRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                         PluginDataChunkGetSize getSize);
std::int32_t TextureDictionaryRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read,
                                                   PluginDataChunkWrite write, PluginDataChunkGetSize getSize);
std::int32_t TextureSetPluginStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);
std::int32_t TextureDictionarySetPluginStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);

// The registries, for the stream code.
PluginRegistry* TextureRegistry();
PluginRegistry* TextureDictionaryRegistry();

}  // namespace ox
