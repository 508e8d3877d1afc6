/*
 * Finds or creates a device declaration for an element list and counts the references handed out.
 * D3D9VertexDeclarationCreate measures the list and looks it up by its bytes;
 * D3D9VertexDeclarationRelease finds the entry by the declaration's pointer. Each user stands for
 * one device reference. An entry whose users are gone keeps its elements, so the same list finds
 * it again, and entries are removed only when the whole cache is destroyed.
 */
#include "engine/d3d9/d3d9_vertex_declarations.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/d3d9/d3d9_device_state.h"

namespace ox {

namespace {

constexpr MemoryHint kElementsHint = 0x40411;
constexpr MemoryHint kCacheHint = 0x1040411;
constexpr UINT kCacheGrowth = 16;

struct DeclarationEntry {
    IDirect3DVertexDeclaration9* declaration;
    UINT elementCount;  // the terminating element included
    D3DVERTEXELEMENT9* elements;
    // References handed out and not yet released; the device may hold one more while the
    // declaration is bound, which the cache must not count as its own.
    ULONG users;
};

struct D3D9VertexDeclarationCache {
    DeclarationEntry* entries;
    UINT count;
    UINT capacity;
};

D3D9VertexDeclarationCache declarations;

// The count includes the terminating element: two elements and the terminator give 3. Without a
// terminator in reach the result is 0, which the caller refuses.
UINT CountElements(const D3DVERTEXELEMENT9* elements)
{
    for (UINT index = 0; index < MAXD3DDECLLENGTH; ++index) {
        if (elements[index].Type == D3DDECLTYPE_UNUSED) {
            return index + 1;
        }
    }
    return 0;
}

// The order of the elements matters: the same elements in another order make a separate entry.
DeclarationEntry* Find(const D3DVERTEXELEMENT9* elements, UINT count)
{
    for (UINT index = 0; index < declarations.count; ++index) {
        DeclarationEntry& entry = declarations.entries[index];
        if (entry.elementCount == count &&
            std::memcmp(entry.elements, elements, count * sizeof(D3DVERTEXELEMENT9)) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// Growing may move the array, so a DeclarationEntry pointer or reference must not be kept across
// this call. On failure the count and capacity are unchanged.
bool GrowWhenFull()
{
    if (declarations.count < declarations.capacity) {
        return true;
    }
    const UINT capacity = declarations.capacity + kCacheGrowth;
    auto* grown = static_cast<DeclarationEntry*>(
        MemoryRealloc(declarations.entries, capacity * sizeof(DeclarationEntry), kCacheHint));
    if (grown == nullptr) {
        return false;
    }
    declarations.entries = grown;
    declarations.capacity = capacity;
    return true;
}

int Add(const D3DVERTEXELEMENT9* elements, UINT count, IDirect3DVertexDeclaration9** declaration)
{
    if (!GrowWhenFull()) {
        return 0;
    }
    auto* copy = static_cast<D3DVERTEXELEMENT9*>(MemoryAlloc(count * sizeof(D3DVERTEXELEMENT9), kElementsHint));
    if (copy == nullptr) {
        return 0;
    }
    // Whatever can fail comes before the entry is counted, so here the copy is all there is to
    // undo.
    if (FAILED(d3d9Device.device->CreateVertexDeclaration(elements, declaration))) {
        MemoryFree(copy);
        return 0;
    }
    std::memcpy(copy, elements, count * sizeof(D3DVERTEXELEMENT9));
    // The one user is the reference that came with the new declaration.
    declarations.entries[declarations.count++] = DeclarationEntry{*declaration, count, copy, 1};
    return 1;
}

}  // namespace

int D3D9VertexDeclarationCreate(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    if (elements == nullptr || declaration == nullptr) {
        return 0;
    }
    const UINT count = CountElements(elements);
    if (count == 0) {
        return 0;
    }
    DeclarationEntry* entry = Find(elements, count);
    if (entry == nullptr) {
        return Add(elements, count, declaration);
    }
    // A live declaration needs a reference for the new user; one made again from the stored
    // elements already comes with it.
    if (entry->declaration != nullptr) {
        entry->declaration->AddRef();
    } else if (FAILED(d3d9Device.device->CreateVertexDeclaration(entry->elements, &entry->declaration))) {
        // Keeps the entry in its state without users, so a later request can try again.
        entry->declaration = nullptr;
        return 0;
    }
    ++entry->users;
    *declaration = entry->declaration;
    return 1;
}

ULONG D3D9VertexDeclarationRelease(IDirect3DVertexDeclaration9* declaration)
{
    if (declaration == nullptr) {
        return 0;
    }
    for (UINT index = 0; index < declarations.count; ++index) {
        DeclarationEntry& entry = declarations.entries[index];
        if (entry.declaration == declaration) {
            declaration->Release();
            // Forgotten with its last user: a binding may outlive it and free it later.
            if (--entry.users == 0) {
                // The pointer also serves as the search key above, and a later declaration could
                // be given the same address.
                entry.declaration = nullptr;
            }
            return entry.users;
        }
    }
    // A declaration the cache does not know is simply released, and the result is the device's own
    // count.
    return declaration->Release();
}

void D3D9VertexDeclarationCacheDestroy()
{
    for (UINT index = 0; index < declarations.count; ++index) {
        DeclarationEntry& entry = declarations.entries[index];
        // An entry with three users left is released three times; one without a declaration has
        // just its elements to free.
        for (; entry.declaration != nullptr && entry.users > 0; --entry.users) {
            entry.declaration->Release();
        }
        MemoryFree(entry.elements);
    }
    MemoryFree(declarations.entries);
    declarations = D3D9VertexDeclarationCache{};
}

}  // namespace ox
