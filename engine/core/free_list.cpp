#include "engine/core/free_list.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/engine_instance.h"

namespace ox {

namespace {

// Entries hold pointers on this platform, so an unspecified alignment is the pointer size.
constexpr std::uint32_t kDefaultAlignment = alignof(void*);

ListLink engineFreeLists = {&engineFreeLists, &engineFreeLists};
FreeList freeListOfFreeLists;
bool freeListOfFreeListsExists = false;
bool reserveBlocks = true;

// A block is one allocation: its links, its bitmap, then the entries from the first aligned address.
std::uint8_t* BlockBitmap(ListLink* block)
{
    return reinterpret_cast<std::uint8_t*>(block + 1);
}

std::uintptr_t BlockFirstEntry(const FreeList* freeList, ListLink* block)
{
    const std::uintptr_t bitmapEnd = reinterpret_cast<std::uintptr_t>(BlockBitmap(block) + freeList->bitmapBytes);
    return (bitmapEnd + freeList->alignment - 1) / freeList->alignment * freeList->alignment;
}

std::size_t BlockAllocationSize(const FreeList* freeList)
{
    return sizeof(ListLink) + freeList->bitmapBytes + (freeList->alignment - 1) +
           static_cast<std::size_t>(freeList->entriesPerBlock) * freeList->entrySize;
}

bool BlockIsEmpty(const FreeList* freeList, ListLink* block)
{
    const std::uint8_t* bitmap = BlockBitmap(block);
    for (std::uint32_t i = 0; i < freeList->bitmapBytes; ++i) {
        if (bitmap[i] != 0) {
            return false;
        }
    }
    return true;
}

ListLink* AddBlock(FreeList* freeList, MemoryHint hint)
{
    auto* block = static_cast<ListLink*>(MemoryAlloc(BlockAllocationSize(freeList), hint));
    if (block == nullptr) {
        return nullptr;
    }
    std::memset(BlockBitmap(block), 0, freeList->bitmapBytes);
    ListLinkAddAfter(&freeList->blocks, block);
    return block;
}

void FreeAllBlocks(FreeList* freeList)
{
    while (!ListLinkIsEmpty(&freeList->blocks)) {
        ListLink* block = freeList->blocks.next;
        ListLinkRemove(block);
        MemoryFree(block);
    }
}

void* TakeEntry(FreeList* freeList, ListLink* block, std::uint32_t index)
{
    BlockBitmap(block)[index / 8] |= static_cast<std::uint8_t>(0x80u >> (index % 8));
    return reinterpret_cast<void*>(BlockFirstEntry(freeList, block) +
                                   static_cast<std::uintptr_t>(index) * freeList->entrySize);
}

bool FreeListShapeIsValid(std::uint32_t entrySize, std::uint32_t entriesPerBlock, std::uint32_t alignment)
{
    if (entrySize == 0 || entriesPerBlock == 0 || alignment > 4096) {
        return false;
    }
    const std::uint64_t rounded = (std::uint64_t{entrySize} + alignment - 1) / alignment * alignment;
    return rounded * entriesPerBlock + entriesPerBlock / 8 + alignment + sizeof(ListLink) <= INT32_MAX;
}

FreeList* FreeListFromEngineLink(ListLink* link)
{
    return reinterpret_cast<FreeList*>(reinterpret_cast<char*>(link) - offsetof(FreeList, engineLink));
}

void* AllocRecord(MemoryHint hint)
{
    return freeListOfFreeListsExists ? FreeListAlloc(&freeListOfFreeLists, hint) : MemoryAlloc(sizeof(FreeList), hint);
}

void ReleaseRecord(FreeList* record)
{
    if (!freeListOfFreeListsExists || FreeListFree(&freeListOfFreeLists, record) == nullptr) {
        MemoryFree(record);
    }
}

void InitRecord(FreeList* freeList, std::uint32_t entrySize, std::uint32_t entriesPerBlock, std::uint32_t alignment,
                std::uint32_t flags)
{
    freeList->alignment = alignment;
    freeList->entrySize = (entrySize + alignment - 1) / alignment * alignment;
    freeList->entriesPerBlock = entriesPerBlock;
    freeList->bitmapBytes = (entriesPerBlock + 7) / 8;
    freeList->flags = flags;
    ListLinkInitHead(&freeList->blocks);
}

}  // namespace

FreeList* FreeListCreateFull(std::uint32_t entrySize, std::uint32_t entriesPerBlock, std::uint32_t alignment,
                             std::uint32_t blocksToReserve, FreeList* callerRecord, MemoryHint hint)
{
    if (alignment == 0) {
        alignment = kDefaultAlignment;
    }
    if (!FreeListShapeIsValid(entrySize, entriesPerBlock, alignment)) {
        return nullptr;
    }
    FreeList* freeList = callerRecord;
    std::uint32_t flags = kFreeListCallerRecord | kFreeListFreeEmptyBlocks;
    if (freeList == nullptr) {
        freeList = static_cast<FreeList*>(AllocRecord(hint & kMemoryHintClassMask));
        flags = kFreeListFreeEmptyBlocks;
        if (freeList == nullptr) {
            return nullptr;
        }
    }
    InitRecord(freeList, entrySize, entriesPerBlock, alignment, flags);
    if (reserveBlocks) {
        for (std::uint32_t i = 0; i < blocksToReserve; ++i) {
            if (AddBlock(freeList, hint) == nullptr) {
                FreeAllBlocks(freeList);
                if (callerRecord == nullptr) {
                    ReleaseRecord(freeList);
                }
                return nullptr;
            }
        }
    }
    ListLinkAddAfter(&engineFreeLists, &freeList->engineLink);
    return freeList;
}

FreeList* FreeListCreate(std::uint32_t entrySize, std::uint32_t entriesPerBlock, std::uint32_t alignment,
                         MemoryHint hint)
{
    return FreeListCreateFull(entrySize, entriesPerBlock, alignment, 1, nullptr, hint);
}

int FreeListDestroy(FreeList* freeList)
{
    ListLinkRemove(&freeList->engineLink);
    FreeAllBlocks(freeList);
    if ((freeList->flags & kFreeListCallerRecord) == 0) {
        ReleaseRecord(freeList);
    }
    return 1;
}

void* FreeListAlloc(FreeList* freeList, MemoryHint hint)
{
    return engineInstance->freeListAlloc(freeList, hint);
}

FreeList* FreeListFree(FreeList* freeList, void* entry)
{
    return engineInstance->freeListFree(freeList, entry);
}

void* FreeListAllocPooled(FreeList* freeList, MemoryHint hint)
{
    for (ListLink* block = freeList->blocks.next; block != &freeList->blocks; block = block->next) {
        const std::uint8_t* bitmap = BlockBitmap(block);
        for (std::uint32_t byte = 0; byte < freeList->bitmapBytes; ++byte) {
            if (bitmap[byte] == 0xFF) {
                continue;
            }
            for (std::uint32_t index = byte * 8; index < byte * 8 + 8 && index < freeList->entriesPerBlock; ++index) {
                if ((bitmap[byte] & (0x80u >> (index % 8))) == 0) {
                    return TakeEntry(freeList, block, index);
                }
            }
        }
    }
    ListLink* block = AddBlock(freeList, hint);
    return block != nullptr ? TakeEntry(freeList, block, 0) : nullptr;
}

FreeList* FreeListFreePooled(FreeList* freeList, void* entry)
{
    const auto address = reinterpret_cast<std::uintptr_t>(entry);
    for (ListLink* block = freeList->blocks.next; block != &freeList->blocks; block = block->next) {
        const std::uintptr_t first = BlockFirstEntry(freeList, block);
        if (address < first || address >= first + std::uintptr_t{freeList->entriesPerBlock} * freeList->entrySize) {
            continue;
        }
        const auto index = static_cast<std::uint32_t>((address - first) / freeList->entrySize);
        BlockBitmap(block)[index / 8] &= static_cast<std::uint8_t>(~(0x80u >> (index % 8)));
        if ((freeList->flags & kFreeListFreeEmptyBlocks) != 0 && BlockIsEmpty(freeList, block)) {
            ListLinkRemove(block);
            MemoryFree(block);
        }
        return freeList;
    }
    return nullptr;
}

void* FreeListAllocUnpooled(FreeList* freeList, MemoryHint hint)
{
    return MemoryAlloc(freeList->entrySize, hint);
}

FreeList* FreeListFreeUnpooled(FreeList* freeList, void* entry)
{
    MemoryFree(entry);
    return freeList;
}

std::int32_t FreeListPurge(FreeList* freeList)
{
    ListLink* block = freeList->blocks.next;
    ListLink* const end = &freeList->blocks;
    ListLinkInitHead(&freeList->blocks);
    std::int32_t freed = 0;
    while (block != end) {
        ListLink* next = block->next;
        if (BlockIsEmpty(freeList, block)) {
            MemoryFree(block);
            ++freed;
        } else {
            ListLinkAddAfter(&freeList->blocks, block);
        }
        block = next;
    }
    return freed * static_cast<std::int32_t>(freeList->entrySize);
}

std::int32_t FreeListPurgeAll()
{
    std::int32_t total = 0;
    for (ListLink* link = engineFreeLists.next; link != &engineFreeLists; link = link->next) {
        const std::int32_t purged = FreeListPurge(FreeListFromEngineLink(link));
        if (purged > 0) {
            total += purged;
        }
    }
    return total;
}

FreeList* FreeListForAllUsed(FreeList* freeList, void (*callback)(void* entry, void* data), void* data)
{
    ListLink* block = freeList->blocks.next;
    while (block != &freeList->blocks) {
        // The callback may release its entry and with it the block, so work from a copy.
        auto* bitmap = static_cast<std::uint8_t*>(MemoryAlloc(freeList->bitmapBytes, kMemoryHintTemporary));
        if (bitmap == nullptr) {
            return nullptr;
        }
        std::memcpy(bitmap, BlockBitmap(block), freeList->bitmapBytes);
        const std::uintptr_t first = BlockFirstEntry(freeList, block);
        ListLink* next = block->next;
        for (std::uint32_t index = 0; index < freeList->entriesPerBlock; ++index) {
            if ((bitmap[index / 8] & (0x80u >> (index % 8))) != 0) {
                callback(reinterpret_cast<void*>(first + std::uintptr_t{index} * freeList->entrySize), data);
            }
        }
        MemoryFree(bitmap);
        block = next;
    }
    return freeList;
}

FreeList* FreeListSetFlags(FreeList* freeList, std::uint32_t flags)
{
    freeList->flags |= flags & ~kFreeListCallerRecord;
    return freeList;
}

std::uint32_t FreeListGetFlags(const FreeList* freeList)
{
    return freeList->flags;
}

void FreeListSetReserveBlocks(bool on)
{
    reserveBlocks = on;
}

int FreeListOpenModule()
{
    ListLinkInitHead(&engineFreeLists);
    InitRecord(&freeListOfFreeLists, sizeof(FreeList), 16, alignof(FreeList), kFreeListFreeEmptyBlocks);
    freeListOfFreeListsExists = true;
    return 1;
}

void FreeListCloseModule()
{
    while (!ListLinkIsEmpty(&engineFreeLists)) {
        FreeListDestroy(FreeListFromEngineLink(engineFreeLists.next));
    }
    FreeAllBlocks(&freeListOfFreeLists);
    freeListOfFreeListsExists = false;
}

}  // namespace ox
