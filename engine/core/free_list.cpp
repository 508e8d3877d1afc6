/*
 * Hands out fixed-size entries from larger blocks, each with a bitmap of its used entries.
 * FreeListAlloc and FreeListFree call through the engine instance, whose function pointers have
 * the signatures of the pooled and unpooled pairs. New blocks go to the front of a list; roomBlock
 * hints where an allocation starts looking, lastBlock where a release does. Created lists are
 * chained on engineFreeLists for purging and closing, and records not supplied by the caller come
 * from a free list of their own while the module is open.
 */
#include "engine/core/free_list.h"

#include <algorithm>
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
// Supplies list records. It is never linked into engineFreeLists, so FreeListCloseModule empties
// it separately, after the lists whose records it holds.
FreeList freeListOfFreeLists;
bool freeListOfFreeListsExists = false;
// When off, FreeListCreateFull ignores its reserve count and the first block comes with the first
// pooled allocation.
bool reserveBlocks = true;

// A block is one allocation: its header, its bitmap, then the entries from the first aligned address.
struct Block {
    ListLink link;        // first, so a block and its link share an address
    std::uint64_t order;  // place in the list: a block before another has a higher number
    // Kept equal to the number of set bits in the bitmap.
    std::uint32_t used;
    std::uint32_t firstFreeByte;  // every bitmap byte before it is full
};

Block* AsBlock(ListLink* link)
{
    return reinterpret_cast<Block*>(link);
}

std::uint8_t* BlockBitmap(ListLink* block)
{
    return reinterpret_cast<std::uint8_t*>(block) + sizeof(Block);
}

std::uintptr_t BlockFirstEntry(const FreeList* freeList, ListLink* block)
{
    const std::uintptr_t bitmapEnd = reinterpret_cast<std::uintptr_t>(BlockBitmap(block) + freeList->bitmapBytes);
    // Rounds up by division, so the alignment need not be a power of two. A bitmap ending at
    // 0x1035 with alignment 16 puts the first entry at 0x1040.
    return (bitmapEnd + freeList->alignment - 1) / freeList->alignment * freeList->alignment;
}

std::size_t BlockAllocationSize(const FreeList* freeList)
{
    // The alignment - 1 spare bytes cover the worst gap between the bitmap's end and the first
    // aligned address, wherever the allocator places the block.
    return sizeof(Block) + freeList->bitmapBytes + (freeList->alignment - 1) +
           static_cast<std::size_t>(freeList->entriesPerBlock) * freeList->entrySize;
}

bool BlockIsEmpty(ListLink* block)
{
    return AsBlock(block)->used == 0;
}

bool BlockHasRoom(const FreeList* freeList, ListLink* block)
{
    return AsBlock(block)->used < freeList->entriesPerBlock;
}

// The head stands before every block.
std::uint64_t BlockOrder(const FreeList* freeList, const ListLink* block)
{
    return block == &freeList->blocks ? 0 : AsBlock(const_cast<ListLink*>(block))->order;
}

void ForgetBlockHints(FreeList* freeList)
{
    // The head stands for no hint. With roomBlock there, a pooled allocation adds a block at once;
    // with lastBlock there, FindBlock starts at the first block.
    freeList->roomBlock = &freeList->blocks;
    freeList->lastBlock = &freeList->blocks;
}

ListLink* AddBlock(FreeList* freeList, MemoryHint hint)
{
    void* memory = MemoryAlloc(BlockAllocationSize(freeList), hint);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* block = static_cast<Block*>(memory);
    // Numbers start at 1, so a real block always outranks the head, which counts as 0.
    block->order = ++freeList->newestOrder;
    block->used = 0;
    block->firstFreeByte = 0;
    std::memset(BlockBitmap(static_cast<ListLink*>(memory)), 0, freeList->bitmapBytes);
    auto* link = static_cast<ListLink*>(memory);
    ListLinkAddAfter(&freeList->blocks, link);
    freeList->roomBlock = link;
    return link;
}

void FreeAllBlocks(FreeList* freeList)
{
    while (!ListLinkIsEmpty(&freeList->blocks)) {
        ListLink* block = freeList->blocks.next;
        ListLinkRemove(block);
        MemoryFree(block);
    }
    ForgetBlockHints(freeList);
}

// Takes the lowest free entry of a block with room. Bits past the last entry stay clear, but a
// lower free entry always comes first.
void* TakeEntry(FreeList* freeList, ListLink* link)
{
    Block* block = AsBlock(link);
    std::uint8_t* bitmap = BlockBitmap(link);
    std::uint32_t byte = block->firstFreeByte;
    // Stops inside the bitmap only because the block has room, which the caller must have checked.
    while (bitmap[byte] == 0xFF) {
        ++byte;
    }
    block->firstFreeByte = byte;
    const auto freeBits = static_cast<std::uint32_t>(~bitmap[byte] & 0xFFu);
    // Entry 0 of a byte is its top bit. With bitmap byte 0xE0 the free bits are 0x1F; shifted to
    // the top of the word they have 3 leading zeros, so entry 3 is taken and 0x10 is set. The loop
    // above rules out zero free bits, for which the builtin is undefined.
    const auto bit = static_cast<std::uint32_t>(__builtin_clz(freeBits << 24));
    bitmap[byte] |= static_cast<std::uint8_t>(0x80u >> bit);
    ++block->used;
    return reinterpret_cast<void*>(BlockFirstEntry(freeList, link) +
                                   static_cast<std::uintptr_t>(byte * 8 + bit) * freeList->entrySize);
}

bool BlockHoldsAddress(const FreeList* freeList, ListLink* block, std::uintptr_t address)
{
    const std::uintptr_t first = BlockFirstEntry(freeList, block);
    return address >= first && address < first + std::uintptr_t{freeList->entriesPerBlock} * freeList->entrySize;
}

// The block that holds an entry, null when none does. Releases come in runs through neighbouring
// blocks, so the search starts at the block last freed into and walks away from it both ways.
ListLink* FindBlock(FreeList* freeList, std::uintptr_t address)
{
    ListLink* const head = &freeList->blocks;
    // Without a hint the search begins at the first block; in an empty list both cursors are then
    // the head and the loop never runs.
    ListLink* forward = freeList->lastBlock != head ? freeList->lastBlock : head->next;
    ListLink* backward = forward->previous;
    // One cursor covers the starting block and those behind it, the other those in front. Each
    // stops at the head, so a block is tested at most once.
    while (forward != head || backward != head) {
        if (forward != head) {
            if (BlockHoldsAddress(freeList, forward, address)) {
                return forward;
            }
            forward = forward->next;
        }
        if (backward != head) {
            if (BlockHoldsAddress(freeList, backward, address)) {
                return backward;
            }
            backward = backward->previous;
        }
    }
    return nullptr;
}

bool FreeListShapeIsValid(std::uint32_t entrySize, std::uint32_t entriesPerBlock, std::uint32_t alignment)
{
    if (entrySize == 0 || entriesPerBlock == 0 || alignment > 4096) {
        return false;
    }
    // Worked in 64 bits so that large 32-bit values do not wrap: 65536 entries of 65536 bytes
    // would come to 0 in 32 bits. The alignment must already be nonzero, as it is the divisor.
    const std::uint64_t rounded = (std::uint64_t{entrySize} + alignment - 1) / alignment * alignment;
    return rounded * entriesPerBlock + entriesPerBlock / 8 + alignment + sizeof(Block) <= INT32_MAX;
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
    // A null answer means no block holds the record, as with one allocated before the record list
    // existed; it then goes straight back to the memory allocator.
    if (!freeListOfFreeListsExists || FreeListFree(&freeListOfFreeLists, record) == nullptr) {
        MemoryFree(record);
    }
}

void InitRecord(FreeList* freeList, std::uint32_t entrySize, std::uint32_t entriesPerBlock, std::uint32_t alignment,
                std::uint32_t flags)
{
    freeList->alignment = alignment;
    // Each entry size is a multiple of the alignment, so aligning the first entry aligns them all:
    // 20 bytes at alignment 8 become 24.
    freeList->entrySize = (entrySize + alignment - 1) / alignment * alignment;
    freeList->entriesPerBlock = entriesPerBlock;
    // One bit per entry, rounded up to whole bytes: 50 entries need 7.
    freeList->bitmapBytes = (entriesPerBlock + 7) / 8;
    freeList->flags = flags;
    freeList->newestOrder = 0;
    ListLinkInitHead(&freeList->blocks);
    ForgetBlockHints(freeList);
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
            // The list is not on the engine chain yet, so a failure only has to give back the
            // blocks and, unless the caller owns it, the record.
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
    // Unlinked first, because the link lies inside the record that may be released below.
    ListLinkRemove(&freeList->engineLink);
    FreeAllBlocks(freeList);
    if ((freeList->flags & kFreeListCallerRecord) == 0) {
        ReleaseRecord(freeList);
    }
    return 1;
}

void* FreeListAlloc(FreeList* freeList, MemoryHint hint)
{
    // Allocation and release must use the same pair of functions: a pooled entry lies inside a
    // block and cannot be passed to MemoryFree by itself.
    return engineInstance->freeListAlloc(freeList, hint);
}

FreeList* FreeListFree(FreeList* freeList, void* entry)
{
    return engineInstance->freeListFree(freeList, entry);
}

void* FreeListAllocPooled(FreeList* freeList, MemoryHint hint)
{
    // The newest block with room serves, so a hole in an older block is filled only once the newer are full.
    for (ListLink* block = freeList->roomBlock; block != &freeList->blocks; block = block->next) {
        if (BlockHasRoom(freeList, block)) {
            // Remembered so that the next allocation does not pass over the full blocks again.
            freeList->roomBlock = block;
            return TakeEntry(freeList, block);
        }
    }
    ListLink* block = AddBlock(freeList, hint);
    return block != nullptr ? TakeEntry(freeList, block) : nullptr;
}

FreeList* FreeListFreePooled(FreeList* freeList, void* entry)
{
    const auto address = reinterpret_cast<std::uintptr_t>(entry);
    ListLink* link = FindBlock(freeList, address);
    if (link == nullptr) {
        return nullptr;
    }
    Block* block = AsBlock(link);
    // With entries of 24 bytes, an address 264 bytes past the first entry gives index 11: byte 1,
    // mask 0x10.
    const auto index = static_cast<std::uint32_t>((address - BlockFirstEntry(freeList, link)) / freeList->entrySize);
    std::uint8_t& bits = BlockBitmap(link)[index / 8];
    const auto mask = static_cast<std::uint8_t>(0x80u >> (index % 8));
    // An entry whose bit is already clear leaves the count and the hints for free space alone, so
    // used cannot drop below zero.
    if ((bits & mask) != 0) {
        bits &= static_cast<std::uint8_t>(~mask);
        --block->used;
        block->firstFreeByte = std::min(block->firstFreeByte, index / 8);
        // Allocations search from roomBlock towards the back, so a block in front of it would be
        // passed over unless the hint moves up to it.
        if (block->order > BlockOrder(freeList, freeList->roomBlock)) {
            freeList->roomBlock = link;
        }
    }
    freeList->lastBlock = link;
    if ((freeList->flags & kFreeListFreeEmptyBlocks) != 0 && BlockIsEmpty(link)) {
        // Both hints must let go of the block before its memory is freed. roomBlock moves to the
        // block behind, the direction in which allocations search.
        if (freeList->roomBlock == link) {
            freeList->roomBlock = link->next;
        }
        freeList->lastBlock = &freeList->blocks;
        ListLinkRemove(link);
        MemoryFree(link);
    }
    return freeList;
}

void* FreeListAllocUnpooled(FreeList* freeList, MemoryHint hint)
{
    return MemoryAlloc(freeList->entrySize, hint);
}

FreeList* FreeListFreeUnpooled(FreeList* freeList, void* entry)
{
    MemoryFree(entry);
    // Never null, so ReleaseRecord does not free the same record a second time.
    return freeList;
}

std::int32_t FreeListPurge(FreeList* freeList)
{
    ListLink* block = freeList->blocks.next;
    ListLink* const end = &freeList->blocks;
    // The head is emptied while the old chain is still walked through its own links; the last old
    // block still points at the head, which ends the loop.
    ListLinkInitHead(&freeList->blocks);
    std::int32_t freed = 0;
    while (block != end) {
        ListLink* next = block->next;
        if (BlockIsEmpty(block)) {
            MemoryFree(block);
            ++freed;
        } else {
            // Each kept block goes to the front, which reverses their order. This overwrites its
            // link, hence the next pointer saved above.
            ListLinkAddAfter(&freeList->blocks, block);
        }
        block = next;
    }
    // The kept blocks changed places: number them again, oldest lowest.
    freeList->newestOrder = 0;
    // Walking from the back gives the front block the highest number, as comparisons of order
    // expect.
    for (ListLink* kept = freeList->blocks.previous; kept != &freeList->blocks; kept = kept->previous) {
        AsBlock(kept)->order = ++freeList->newestOrder;
    }
    // Either hint may name a block that was just freed.
    ForgetBlockHints(freeList);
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
    // Only entries in blocks are visited; those from FreeListAllocUnpooled are recorded nowhere.
    ListLink* block = freeList->blocks.next;
    while (block != &freeList->blocks) {
        // The callback may release its entry and with it the block, so work from a copy.
        auto* bitmap = static_cast<std::uint8_t*>(MemoryAlloc(freeList->bitmapBytes, kMemoryHintTemporary));
        if (bitmap == nullptr) {
            // Callbacks for earlier blocks have already run by this point.
            return nullptr;
        }
        std::memcpy(bitmap, BlockBitmap(block), freeList->bitmapBytes);
        const std::uintptr_t first = BlockFirstEntry(freeList, block);
        // Read before the callbacks, since releasing the last used entry can free this block.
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
    // Flags are only added, never cleared, and the caller-record bit is masked out because
    // FreeListDestroy relies on it to tell who owns the record.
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
    // Empties the chain, so this must run before the lists that closing is to reach are created.
    ListLinkInitHead(&engineFreeLists);
    InitRecord(&freeListOfFreeLists, sizeof(FreeList), 16, alignof(FreeList), kFreeListFreeEmptyBlocks);
    freeListOfFreeListsExists = true;
    return 1;
}

void FreeListCloseModule()
{
    // FreeListDestroy unlinks the list it is given, so the chain shrinks each time round.
    while (!ListLinkIsEmpty(&engineFreeLists)) {
        FreeListDestroy(FreeListFromEngineLink(engineFreeLists.next));
    }
    // Only now are the lists done with their records. The flag stays set until here so that
    // ReleaseRecord can return them to these blocks.
    FreeAllBlocks(&freeListOfFreeLists);
    freeListOfFreeListsExists = false;
}

}  // namespace ox
