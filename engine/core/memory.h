#pragma once

#include <cstddef>
#include <cstdint>

namespace ox {

// Every engine allocation carries a hint: the owner's id in bits 0-15, the lifetime class in
// bits 16-23, and bit 24 on a reallocation that grows a buffer.
using MemoryHint = std::uint32_t;

constexpr MemoryHint kMemoryHintTemporary = 0x10000;
constexpr MemoryHint kMemoryHintObject = 0x30000;
constexpr MemoryHint kMemoryHintEngine = 0x40000;
constexpr MemoryHint kMemoryHintGrow = 0x1000000;
constexpr MemoryHint kMemoryHintClassMask = 0xFF0000;

struct MemoryFunctions {
    void* (*alloc)(std::size_t size, MemoryHint hint);
    void (*free)(void* block);
    void* (*realloc)(void* block, std::size_t newSize, MemoryHint hint);
    void* (*calloc)(std::size_t count, std::size_t size, MemoryHint hint);
};

// The C library behind the hint-taking signatures; the hint is ignored.
void* MemoryAllocDefault(std::size_t size, MemoryHint hint);
void* MemoryReallocDefault(void* block, std::size_t newSize, MemoryHint hint);
void* MemoryCallocDefault(std::size_t count, std::size_t size, MemoryHint hint);

// Installs the functions (the C library ones for null) and creates the free list of free lists.
int EngineInstallMemoryFunctions(const MemoryFunctions* functions);
// Destroys every free list of the engine, then the free list of free lists.
int EngineCloseMemory();
MemoryFunctions* EngineGetMemoryFunctions();

// Calls through the engine instance's memory functions.
void* MemoryAlloc(std::size_t size, MemoryHint hint);
void MemoryFree(void* block);
void* MemoryRealloc(void* block, std::size_t newSize, MemoryHint hint);
void* MemoryCalloc(std::size_t count, std::size_t size, MemoryHint hint);

}  // namespace ox
