/*
 * Keeps textures in dictionaries that can be searched by name, and chains the dictionaries in one
 * list held by the texture module's data, next to the current dictionary. Both lists are circular,
 * with their links inside the objects themselves, so a walk starts at the head's next link and
 * ends on meeting the head again. Adding and removing a texture only relinks it and leaves its
 * reference count alone; destroying a dictionary hands its textures to TextureDestroy.
 */
#include <cstddef>

#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/core/texture.h"

namespace ox {

namespace {

constexpr MemoryHint kHintDictionary = 0x30016;

TextureDictionary* DictionaryFromModuleLink(ListLink* link)
{
    return reinterpret_cast<TextureDictionary*>(reinterpret_cast<char*>(link) - offsetof(TextureDictionary, inModule));
}

// Folds only the letters A to Z, so "Wall" equals "wALL" while other bytes must match exactly. The
// end byte is compared like the rest, which makes "tex" and "tex1" differ.
bool SameNameIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const auto lowerA = static_cast<unsigned char>(*a >= 'A' && *a <= 'Z' ? *a - 'A' + 'a' : *a);
        const auto lowerB = static_cast<unsigned char>(*b >= 'A' && *b <= 'Z' ? *b - 'A' + 'a' : *b);
        if (lowerA != lowerB) {
            return false;
        }
        if (lowerA == 0) {
            return true;
        }
    }
}

}  // namespace

Texture* TextureFromDictionaryLink(ListLink* link)
{
    return reinterpret_cast<Texture*>(reinterpret_cast<char*>(link) - offsetof(Texture, inDictionary));
}

TextureDictionary* TextureDictionaryCreate()
{
    TextureModule* module = TextureModuleData();
    auto* dictionary = static_cast<TextureDictionary*>(FreeListAlloc(module->dictionaryList, kHintDictionary));
    if (dictionary == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    *dictionary = TextureDictionary{};
    dictionary->header.type = kObjectTypeTextureDictionary;
    ListLinkInitHead(&dictionary->textures);
    ListLinkAddAfter(&module->dictionaries, &dictionary->inModule);
    if (PluginRegistryInitObject(TextureDictionaryRegistry(), dictionary) == nullptr) {
        // The dictionary was linked before its plug-in data was set up, so a failure has to unlink
        // it before its memory goes back to the free list.
        ListLinkRemove(&dictionary->inModule);
        FreeListFree(module->dictionaryList, dictionary);
        return nullptr;
    }
    return dictionary;
}

int TextureDictionaryDestroy(TextureDictionary* dictionary)
{
    TextureModule* module = TextureModuleData();
    // Without this, TextureRead would go on adding textures to a freed dictionary.
    if (module->current == dictionary) {
        module->current = nullptr;
    }
    // A texture that keeps references after this leaves the dictionary all the same, so that it is
    // never left linked to a freed one.
    while (!ListLinkIsEmpty(&dictionary->textures)) {
        Texture* texture = TextureFromDictionaryLink(dictionary->textures.next);
        TextureDictionaryRemoveTexture(texture);
        TextureDestroy(texture);
    }
    PluginRegistryDeInitObject(TextureDictionaryRegistry(), dictionary);
    ListLinkRemove(&dictionary->inModule);
    FreeListFree(module->dictionaryList, dictionary);
    return 1;
}

// A texture has a single dictionary link, so it leaves its old dictionary first. It goes in right
// after the head, and a search meets the newest texture first; names are not checked for
// duplicates.
Texture* TextureDictionaryAddTexture(TextureDictionary* dictionary, Texture* texture)
{
    TextureDictionaryRemoveTexture(texture);
    texture->dictionary = dictionary;
    ListLinkAddAfter(&dictionary->textures, &texture->inDictionary);
    return texture;
}

// The link is made to point at itself again and the texture stays alive. A texture in no
// dictionary is returned unchanged.
Texture* TextureDictionaryRemoveTexture(Texture* texture)
{
    if (texture->dictionary != nullptr) {
        ListLinkRemove(&texture->inDictionary);
        ListLinkInitHead(&texture->inDictionary);
        texture->dictionary = nullptr;
    }
    return texture;
}

Texture* TextureDictionaryFindNamedTexture(TextureDictionary* dictionary, const char* name)
{
    for (ListLink* link = dictionary->textures.next; link != &dictionary->textures; link = link->next) {
        Texture* texture = TextureFromDictionaryLink(link);
        if (SameNameIgnoringCase(texture->name, name)) {
            return texture;
        }
    }
    return nullptr;
}

TextureDictionary* TextureDictionaryForAllTextures(TextureDictionary* dictionary, TextureCallback callback, void* data)
{
    for (ListLink* link = dictionary->textures.next; link != &dictionary->textures;) {
        // Fetched before the callback runs, which may therefore remove or destroy the texture it
        // is given, though not the one after it.
        ListLink* next = link->next;
        if (callback(TextureFromDictionaryLink(link), data) == nullptr) {
            break;
        }
        link = next;
    }
    return dictionary;
}

int TextureDictionaryForAll(TextureDictionaryCallback callback, void* data)
{
    ListLink* head = &TextureModuleData()->dictionaries;
    for (ListLink* link = head->next; link != head;) {
        ListLink* next = link->next;
        if (callback(DictionaryFromModuleLink(link), data) == nullptr) {
            break;
        }
        link = next;
    }
    return 1;
}

TextureDictionary* TextureDictionarySetCurrent(TextureDictionary* dictionary)
{
    TextureModuleData()->current = dictionary;
    return dictionary;
}

TextureDictionary* TextureDictionaryGetCurrent()
{
    return TextureModuleData()->current;
}

}  // namespace ox
