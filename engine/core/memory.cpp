/*
 * Routes engine allocations through a table of four functions kept in the engine instance, which
 * must therefore exist before the table is installed or used. Installing fills the table and then
 * opens the free list module; closing shuts that module and leaves the table in place.
 */
#include "engine/core/memory.h"

#include <cstdlib>

#include "engine/core/engine_instance.h"
#include "engine/core/free_list.h"

namespace ox {

void* MemoryAllocDefault(std::size_t size, MemoryHint)
{
    return std::malloc(size);
}

void* MemoryReallocDefault(void* block, std::size_t newSize, MemoryHint)
{
    return std::realloc(block, newSize);
}

void* MemoryCallocDefault(std::size_t count, std::size_t size, MemoryHint)
{
    return std::calloc(count, size);
}

int EngineInstallMemoryFunctions(const MemoryFunctions* functions)
{
    static constexpr MemoryFunctions kDefaults{&MemoryAllocDefault, &std::free, &MemoryReallocDefault,
                                               &MemoryCallocDefault};
    // Copied by value, so the caller's struct need not outlive the call. The table must be set
    // before the free list module opens, so that whatever it allocates through MemoryAlloc uses
    // the new functions.
    engineInstance->memoryFunctions = functions != nullptr ? *functions : kDefaults;
    return FreeListOpenModule();
}

int EngineCloseMemory()
{
    FreeListCloseModule();
    return 1;
}

MemoryFunctions* EngineGetMemoryFunctions()
{
    return &engineInstance->memoryFunctions;
}

void* MemoryAlloc(std::size_t size, MemoryHint hint)
{
    return engineInstance->memoryFunctions.alloc(size, hint);
}

void MemoryFree(void* block)
{
    engineInstance->memoryFunctions.free(block);
}

void* MemoryRealloc(void* block, std::size_t newSize, MemoryHint hint)
{
    return engineInstance->memoryFunctions.realloc(block, newSize, hint);
}

void* MemoryCalloc(std::size_t count, std::size_t size, MemoryHint hint)
{
    return engineInstance->memoryFunctions.calloc(count, size, hint);
}

}  // namespace ox
