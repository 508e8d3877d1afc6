/*
 * Hands out cache entries from one arena and recovers room by evicting the least recently put
 * ones. An allocation goes to the head of the current list; using an entry again moves it back
 * there, and a frame change turns the current list into the front of the older one. Eviction,
 * explicit freeing and emptying all end in ResourcesFreeEntry, which runs the destroy function and
 * clears the owner's reference. The state lives in the module's area of the engine instance,
 * reached through openModule, which is null until the module has opened.
 */
#include "engine/core/resources.h"

#include "engine/core/arena_allocator.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"

namespace ox {

namespace {

constexpr MemoryHint kHintArenaAtOpen = 0x4040B;
constexpr MemoryHint kHintArenaResized = 0x3040B;

ResourcesModule* openModule = nullptr;

ResourceEntry* EntryOf(ListLink* link)
{
    // Valid because link is the first member of ResourceEntry, so both share one address.
    return reinterpret_cast<ResourceEntry*>(link);
}

bool InArena(const ResourceEntry* entry)
{
    return entry->link.next != nullptr;
}

// Makes the arena of the module's size; a size of 0 has no memory and is no failure.
bool MakeArena(ResourcesModule* module, MemoryHint hint)
{
    module->arena = nullptr;
    if (module->arenaSize == 0) {
        return true;
    }
    void* memory = MemoryAlloc(module->arenaSize, hint);
    if (memory == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return false;
    }
    module->arena = ArenaInit(memory, module->arenaSize);
    if (module->arena == nullptr) {
        // The module's arena is null by now, so FreeArena would not release the block later.
        MemoryFree(memory);
        ErrorReport(kPluginIdCore, kErrorResourcesArena);
        return false;
    }
    return true;
}

void FreeArena(ResourcesModule* module)
{
    if (module->arena != nullptr) {
        ArenaClose(module->arena);
        MemoryFree(module->arena);
        module->arena = nullptr;
    }
}

// Only resets the heads and counters; entries still linked would be lost, so they are freed
// beforehand.
void EmptyLists(ResourcesModule* module)
{
    ListLinkInitHead(&module->listA);
    ListLinkInitHead(&module->listB);
    module->current = &module->listA;
    module->older = &module->listB;
    module->bytesInUse = 0;
    module->bytesEvicted = 0;
}

// The least recently put entry: from the older list, else from the current one, whose loss counts
// against this frame.
ResourceEntry* PickVictim(ResourcesModule* module)
{
    if (!ListLinkIsEmpty(module->older)) {
        return EntryOf(module->older->previous);
    }
    if (!ListLinkIsEmpty(module->current)) {
        ResourceEntry* victim = EntryOf(module->current->previous);
        // Added so that ResourcesGetArenaUsage still counts the bytes this frame has already lost.
        module->bytesEvicted += victim->size;
        return victim;
    }
    return nullptr;
}

void FreeAll(ListLink* head)
{
    // The head is read again each time, since freeing an entry unlinks it.
    while (!ListLinkIsEmpty(head)) {
        ResourcesFreeEntry(EntryOf(head->next));
    }
}

}  // namespace

void* ResourcesModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    auto* module = static_cast<ResourcesModule*>(EnginePluginData(offset));
    *module = ResourcesModule{};
    EmptyLists(module);
    module->arenaSize = static_cast<std::size_t>(engineInstance->resourcesArenaSize);
    if (!MakeArena(module, kHintArenaAtOpen)) {
        return nullptr;
    }
    openModule = module;
    return instance;
}

void* ResourcesModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // Entries live inside the arena and are freed through openModule, so both must outlast this
    // call.
    ResourcesEmptyArena();
    FreeArena(openModule);
    openModule = nullptr;
    return instance;
}

ResourcesModule* ResourcesModuleData()
{
    return openModule;
}

ResourceEntry* ResourcesAllocateEntry(void* owner, ResourceEntry** ownerReference, std::size_t size,
                                      ResourceDestroyFunction destroy)
{
    ResourcesModule* module = openModule;
    if (module == nullptr) {
        ErrorReport(kPluginIdCore, kErrorEngineNotStarted);
        return nullptr;
    }
    // An oversized request never reaches ArenaAlloc; it evicts until both lists are empty and then
    // fails.
    const bool fits = size <= module->arenaSize;
    void* memory = fits ? ArenaAlloc(module->arena, sizeof(ResourceEntry) + size) : nullptr;
    while (memory == nullptr) {
        ResourceEntry* victim = PickVictim(module);
        if (victim == nullptr) {
            if (ownerReference != nullptr) {
                *ownerReference = nullptr;
            }
            ErrorReport(kPluginIdCore, kErrorResourcesArena);
            return nullptr;
        }
        ResourcesFreeEntry(victim);
        memory = fits ? ArenaAlloc(module->arena, sizeof(ResourceEntry) + size) : nullptr;
    }
    auto* entry = static_cast<ResourceEntry*>(memory);
    ListLinkAddAfter(module->current, &entry->link);
    entry->size = size;
    entry->owner = owner;
    entry->ownerReference = ownerReference;
    entry->destroy = destroy;
    module->bytesInUse += size;
    // Set after the evictions, because freeing a victim with the same reference would null it.
    if (ownerReference != nullptr) {
        *ownerReference = entry;
    }
    return entry;
}

ResourceEntry* ResourcesUseEntry(ResourceEntry* entry)
{
    // An entry outside the arena is on no list, so there is nothing to reorder.
    if (openModule != nullptr && InArena(entry)) {
        ListLinkRemove(&entry->link);
        ListLinkAddAfter(openModule->current, &entry->link);
    }
    return entry;
}

int ResourcesFreeEntry(ResourceEntry* entry)
{
    // Runs first, while the header, the owner's reference and the data are still intact.
    if (entry->destroy != nullptr) {
        entry->destroy(entry);
    }
    if (entry->ownerReference != nullptr) {
        *entry->ownerReference = nullptr;
    }
    if (!InArena(entry)) {
        MemoryFree(entry);
        return 1;
    }
    ListLinkRemove(&entry->link);
    openModule->bytesInUse -= entry->size;
    ArenaFree(entry);
    return 1;
}

int ResourcesEmptyArena()
{
    ResourcesModule* module = openModule;
    if (module == nullptr) {
        return 0;
    }
    FreeAll(module->current);
    FreeAll(module->older);
    EmptyLists(module);
    return 1;
}

int ResourcesNextFrame()
{
    ResourcesModule* module = openModule;
    if (module == nullptr) {
        return 0;
    }
    ListLink* current = module->current;
    ListLink* older = module->older;
    if (!ListLinkIsEmpty(older)) {
        // Splices the older entries behind the current ones by relinking only the ends: current A,
        // B and older C, D become A, B, C, D. With an empty older list this would link its bare
        // head into the chain, hence the test above.
        current->previous->next = older->next;
        older->next->previous = current->previous;
        older->previous->next = current;
        current->previous = older->previous;
        ListLinkInitHead(older);
    }
    // The emptied head takes over as the current list, so the two heads just swap roles.
    module->current = older;
    module->older = current;
    module->bytesEvicted = 0;
    return 1;
}

int ResourcesSetArenaSize(std::int32_t size)
{
    if (engineInstance == nullptr || size < 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return 0;
    }
    engineInstance->resourcesArenaSize = size;
    ResourcesModule* module = openModule;
    if (module == nullptr) {
        return 1;
    }
    ResourcesEmptyArena();
    FreeArena(module);
    module->arenaSize = static_cast<std::size_t>(size);
    if (!MakeArena(module, kHintArenaResized)) {
        // With size 0, later requests for one byte or more fail the size check before touching the
        // missing arena.
        module->arenaSize = 0;
        engineInstance->resourcesArenaSize = 0;
        return 0;
    }
    return 1;
}

std::int32_t ResourcesGetArenaSize()
{
    if (openModule != nullptr) {
        return static_cast<std::int32_t>(openModule->arenaSize);
    }
    return engineInstance != nullptr ? engineInstance->resourcesArenaSize : 0;
}

std::size_t ResourcesGetArenaUsage()
{
    ResourcesModule* module = openModule;
    if (module == nullptr) {
        return 0;
    }
    // With 100 bytes evicted this frame and current entries of 200 and 50, the result is 350.
    std::size_t usage = module->bytesEvicted;
    for (ListLink* link = module->current->next; link != module->current; link = link->next) {
        usage += EntryOf(link)->size;
    }
    return usage;
}

}  // namespace ox
