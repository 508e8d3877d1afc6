/*
 * Creates, counts and destroys textures and keeps the state they share within an engine instance.
 * Opening the module records its offset in the instance, and later calls reach the callbacks,
 * mipmap settings and free lists through that offset, so they need an open module. The plug-in
 * registries and free-list parameters live at file scope instead, where they can be set before
 * opening and outlast a close. A texture starts with one reference, and its raster is destroyed
 * with it when the last reference goes.
 */
#include "engine/core/texture.h"

#include <cstddef>
#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"
#include "engine/core/texture_logo.h"
#include "engine/core/texture_read.h"

namespace ox {

namespace {

constexpr MemoryHint kHintTextureList = 0x40006;
constexpr MemoryHint kHintTexture = 0x30006;
constexpr MemoryHint kHintDictionaryList = 0x40408;

std::int32_t moduleOffset = -1;
std::int32_t textureEntriesPerBlock = 128;
std::int32_t textureBlocksToReserve = 1;
std::int32_t dictionaryEntriesPerBlock = 5;
std::int32_t dictionaryBlocksToReserve = 1;
FreeList textureList;
FreeList dictionaryList;
// Both registries start at the size of the bare struct. Opening the module takes the free-list
// entry sizes from their totalSize, so plug-in data has to be registered before then to have room
// in the entries.
PluginRegistry textureRegistry = PluginRegistryMake(sizeof(Texture));
PluginRegistry dictionaryRegistry = PluginRegistryMake(sizeof(TextureDictionary));

// Undoes a module open from the given stage on.
void ReleaseModule(TextureModule* module)
{
    // Either list may be null when opening failed halfway. The logo raster is destroyed without a
    // check, so this may run only after LogoRasterCreate has succeeded.
    if (module->dictionaryList != nullptr) {
        FreeListDestroy(module->dictionaryList);
        module->dictionaryList = nullptr;
    }
    if (module->textures != nullptr) {
        FreeListDestroy(module->textures);
        module->textures = nullptr;
    }
    LogoRasterDestroy();
}

// Compares link addresses only and never reads through the dictionary pointer, so it can be asked
// about a dictionary that has already been destroyed.
bool DictionaryIsListed(const TextureModule* module, const TextureDictionary* dictionary)
{
    for (const ListLink* link = module->dictionaries.next; link != &module->dictionaries; link = link->next) {
        if (link == &dictionary->inModule) {
            return true;
        }
    }
    return false;
}

}  // namespace

TextureModule* TextureModuleData()
{
    return static_cast<TextureModule*>(EnginePluginData(moduleOffset));
}

PluginRegistry* TextureRegistry()
{
    return &textureRegistry;
}

PluginRegistry* TextureDictionaryRegistry()
{
    return &dictionaryRegistry;
}

void* TextureModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    // Must be set before TextureModuleData is called, which finds the module's area through it.
    // The failure paths below put it back to -1.
    moduleOffset = offset;
    TextureModule* module = TextureModuleData();
    *module = TextureModule{};
    // The list is circular: an empty one is a head that points to itself, which is where
    // DictionaryIsListed stops.
    ListLinkInitHead(&module->dictionaries);
    if (LogoRasterCreate() == nullptr) {
        // Nothing else exists yet, so resetting the offset is enough here; the later failures go
        // through ReleaseModule.
        moduleOffset = -1;
        return nullptr;
    }
    module->logo = LogoRasterGet();
    module->textures = FreeListCreateFull(
        static_cast<std::uint32_t>(textureRegistry.totalSize), static_cast<std::uint32_t>(textureEntriesPerBlock),
        alignof(Texture), static_cast<std::uint32_t>(textureBlocksToReserve), &textureList, kHintTextureList);
    module->dictionaryList =
        FreeListCreateFull(static_cast<std::uint32_t>(dictionaryRegistry.totalSize),
                           static_cast<std::uint32_t>(dictionaryEntriesPerBlock), alignof(TextureDictionary),
                           static_cast<std::uint32_t>(dictionaryBlocksToReserve), &dictionaryList, kHintDictionaryList);
    // The defaults are installed at each open, so callbacks set during an earlier open do not
    // carry over.
    module->read = &TextureReadDefault;
    module->find = &TextureFindDefault;
    module->generateMipmaps = &TextureGenerateMipmapsDefault;
    module->mipmapName = &TextureMipmapNameDefault;
    // Both lists are checked together, because ReleaseModule copes with either one missing.
    if (module->textures == nullptr || module->dictionaryList == nullptr) {
        ReleaseModule(module);
        moduleOffset = -1;
        return nullptr;
    }
    // Comes last, once both free lists are known to exist. It also becomes the current dictionary,
    // so there is one from the start.
    module->defaultDictionary = TextureDictionaryCreate();
    if (module->defaultDictionary == nullptr) {
        ReleaseModule(module);
        moduleOffset = -1;
        return nullptr;
    }
    module->current = module->defaultDictionary;
    return instance;
}

void* TextureModuleClose(void* instance, std::int32_t, std::int32_t)
{
    TextureModule* module = TextureModuleData();
    MemoryFree(module->buffer);
    module->buffer = nullptr;
    module->bufferSize = 0;
    // The application may have destroyed the default dictionary itself, so it is destroyed here
    // only while still in the module's list. This has to come before ReleaseModule takes the free
    // lists away.
    if (module->defaultDictionary != nullptr && DictionaryIsListed(module, module->defaultDictionary)) {
        TextureDictionaryDestroy(module->defaultDictionary);
    }
    module->defaultDictionary = nullptr;
    ReleaseModule(module);
    module->logo = nullptr;
    // Reset last, since the steps above still reach the module's area through the offset.
    moduleOffset = -1;
    return instance;
}

std::int32_t TextureSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    textureEntriesPerBlock = entries;
    textureBlocksToReserve = blocks;
    return 1;
}

std::int32_t TextureDictionarySetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    dictionaryEntriesPerBlock = entries;
    dictionaryBlocksToReserve = blocks;
    return 1;
}

Texture* TextureCreate(Raster* raster)
{
    // The entry comes from the module's free list, so a texture must be destroyed before the
    // module closes.
    auto* texture = static_cast<Texture*>(FreeListAlloc(TextureModuleData()->textures, kHintTexture));
    if (texture == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    *texture = Texture{};
    texture->raster = raster;
    // Linked to itself until a dictionary takes the texture, so that the link always has valid
    // neighbours.
    ListLinkInitHead(&texture->inDictionary);
    texture->filterMode = kTextureFilterDefault;
    texture->addressing = kTextureAddressingDefault;
    texture->refCount = 1;
    // Runs the plug-in constructors, after the engine's own fields are filled in. If they fail,
    // only the texture's memory is given back; the raster still belongs to the caller.
    if (PluginRegistryInitObject(&textureRegistry, texture) == nullptr) {
        FreeListFree(TextureModuleData()->textures, texture);
        return nullptr;
    }
    return texture;
}

int TextureDestroy(Texture* texture)
{
    // Drops one reference and returns 1 whether or not the texture goes away. With a count of 2
    // the first call only lowers it to 1, and the second destroys the texture.
    if (--texture->refCount > 0) {
        return 1;
    }
    // Plug-in data is torn down first, while the raster and the dictionary link are still in
    // place.
    PluginRegistryDeInitObject(&textureRegistry, texture);
    // The texture must leave its dictionary before its memory is freed, or the list would run
    // through a freed entry.
    TextureDictionaryRemoveTexture(texture);
    if (texture->raster != nullptr) {
        RasterDestroy(texture->raster);
    }
    FreeListFree(TextureModuleData()->textures, texture);
    return 1;
}

void TextureSlotHold(Texture** slot, Texture* texture)
{
    // The order matters when the slot already holds this same texture: a count of 1 goes to 2 and
    // back to 1, while releasing first would destroy it.
    if (texture != nullptr) {
        ++texture->refCount;
    }
    TextureSlotRelease(slot);
    *slot = texture;
}

void TextureSlotRelease(Texture** slot)
{
    if (*slot != nullptr) {
        TextureDestroy(*slot);
        *slot = nullptr;
    }
}

void TextureCopyName(char* buffer, std::size_t size, const char* text)
{
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    // The size must be at least 1 to leave room for the terminator. With size 32, 31 characters
    // fit whole, while 32 are cut to 31 and reported.
    const std::size_t kept = length < size ? length : size - 1;
    if (kept < length) {
        ErrorReport(kPluginIdCore, kErrorNameTooLong);
    }
    // A null text counts as empty, and this check keeps the null pointer away from memcpy.
    if (kept > 0) {
        std::memcpy(buffer, text, kept);
    }
    buffer[kept] = '\0';
}

Texture* TextureSetName(Texture* texture, const char* name)
{
    TextureCopyName(texture->name, sizeof texture->name, name);
    return texture;
}

Texture* TextureSetMaskName(Texture* texture, const char* mask)
{
    TextureCopyName(texture->mask, sizeof texture->mask, mask);
    return texture;
}

Texture* TextureSetRaster(Texture* texture, Raster* raster)
{
    // Clearing the field does not destroy the old raster, which stays with whoever holds it; a
    // caller can use this to keep a raster alive past TextureDestroy.
    if (raster == nullptr) {
        texture->raster = nullptr;
        return texture;
    }
    // The driver function decides whether the raster is accepted; a zero result comes back as
    // null.
    return StandardFunctionCall(kStandardTextureSetRaster, texture, raster, 0) != 0 ? texture : nullptr;
}

std::uint32_t TextureGetFilterAddressing(const Texture* texture)
{
    // The default filter 1 and addressing 0x11 give 0x1101.
    return texture->filterMode | static_cast<std::uint32_t>(texture->addressing) << 8;
}

void TextureSetFilterAddressing(Texture* texture, std::uint32_t word)
{
    // The casts keep the low eight bits of each part, so bits 16 and up of the word are ignored.
    texture->filterMode = static_cast<std::uint8_t>(word);
    texture->addressing = static_cast<std::uint8_t>(word >> 8);
}

int TextureSetFindCallback(TextureFindFunction find)
{
    TextureModuleData()->find = find;
    return 1;
}

int TextureSetReadCallback(TextureReadFunction read)
{
    TextureModuleData()->read = read;
    return 1;
}

TextureFindFunction TextureGetFindCallback()
{
    return TextureModuleData()->find;
}

TextureReadFunction TextureGetReadCallback()
{
    return TextureModuleData()->read;
}

int TextureSetMipmapping(std::int32_t on)
{
    TextureModuleData()->mipmapping = on;
    return 1;
}

int TextureSetAutoMipmapping(std::int32_t on)
{
    TextureModuleData()->autoMipmapping = on;
    return 1;
}

int TextureSetMipmappingAll(std::int32_t on)
{
    TextureSetMipmapping(on);
    return TextureSetAutoMipmapping(on);
}

std::int32_t TextureGetMipmapping()
{
    return TextureModuleData()->mipmapping;
}

std::int32_t TextureGetAutoMipmapping()
{
    return TextureModuleData()->autoMipmapping;
}

int TextureSetMipmapGenerationCallback(TextureMipmapGenerationFunction generate)
{
    TextureModuleData()->generateMipmaps = generate;
    return 1;
}

int TextureSetMipmapNameCallback(TextureMipmapNameFunction name)
{
    TextureModuleData()->mipmapName = name;
    return 1;
}

TextureMipmapGenerationFunction TextureGetMipmapGenerationCallback()
{
    return TextureModuleData()->generateMipmaps;
}

TextureMipmapNameFunction TextureGetMipmapNameCallback()
{
    return TextureModuleData()->mipmapName;
}

int TextureGenerateMipmaps(Raster* raster, Image* image)
{
    const TextureMipmapGenerationFunction generate = TextureModuleData()->generateMipmaps;
    // Returns 0 both when no callback is installed and when the callback returns null.
    return generate != nullptr && generate(raster, image) != nullptr ? 1 : 0;
}

int TextureMakeMipmapName(char* name, char* mask, std::uint8_t level, std::int32_t creationFlags)
{
    const TextureMipmapNameFunction makeName = TextureModuleData()->mipmapName;
    // Without a callback the name and mask are left untouched and the result is 0.
    return makeName != nullptr ? makeName(name, mask, level, creationFlags) : 0;
}

std::int32_t TextureRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                   PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&textureRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t TextureDictionaryRegisterPlugin(std::int32_t size, std::uint32_t pluginId,
                                             PluginObjectConstructor constructor, PluginObjectDestructor destructor,
                                             PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&dictionaryRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t TextureGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&textureRegistry, pluginId);
}

std::int32_t TextureDictionaryGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&dictionaryRegistry, pluginId);
}

std::int32_t TextureRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                         PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&textureRegistry, pluginId, read, write, getSize);
}

std::int32_t TextureDictionaryRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read,
                                                   PluginDataChunkWrite write, PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&dictionaryRegistry, pluginId, read, write, getSize);
}

std::int32_t TextureSetPluginStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&textureRegistry, pluginId, always);
}

std::int32_t TextureDictionarySetPluginStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&dictionaryRegistry, pluginId, always);
}

}  // namespace ox
