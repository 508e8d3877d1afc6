/*
 * Compares each requested matrix with a stored copy of the last one for that index and calls the
 * device only when the bytes differ or no copy exists. Both setters end in StoreAndSend; the world
 * transform also has a flag that answers repeated identity requests without a comparison. The
 * copies come from a free list, so D3D9TransformCacheCreate goes first. Without a copy the matrix
 * is still sent.
 */
#include "engine/d3d9/d3d9_transforms.h"

#include <cstring>

#include "engine/core/free_list.h"
#include "engine/core/matrix.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_result.h"

namespace ox {

namespace {

constexpr MemoryHint kMatrixHint = 0x30411;
constexpr std::uint32_t kMatricesPerBlock = 15;
constexpr std::uint32_t kMatrixAlignment = 16;

struct TransformCache {
    FreeList* matrices;
    D3DMATRIX* slots[kD3D9TransformCount];
    bool worldIsIdentity;
};

TransformCache transforms;

constexpr D3DMATRIX kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Compares bytes, not values: 0.0f and -0.0f count as different, which costs no more than an extra
// send.
bool Equal(const D3DMATRIX& a, const D3DMATRIX& b)
{
    return std::memcmp(&a, &b, sizeof(D3DMATRIX)) == 0;
}

// Keeps the matrix in its slot (when a matrix can be had) and sends it.
int StoreAndSend(DWORD index, const D3DMATRIX& matrix)
{
    D3DMATRIX*& slot = transforms.slots[index];
    if (slot == nullptr && transforms.matrices != nullptr) {
        slot = static_cast<D3DMATRIX*>(FreeListAlloc(transforms.matrices, kMatrixHint));
    }
    // When no matrix could be had the slot stays null, so the next call for this index sends
    // again.
    if (slot != nullptr) {
        *slot = matrix;
    }
    return D3D9Succeeded(d3d9Device.device->SetTransform(index, &matrix));
}

void FreeSlots()
{
    for (D3DMATRIX*& slot : transforms.slots) {
        if (slot != nullptr) {
            FreeListFree(transforms.matrices, slot);
            slot = nullptr;
        }
    }
}

}  // namespace

int D3D9TransformCacheCreate()
{
    if (transforms.matrices == nullptr) {
        transforms.matrices = FreeListCreate(sizeof(D3DMATRIX), kMatricesPerBlock, kMatrixAlignment, kMatrixHint);
        if (transforms.matrices == nullptr) {
            return 0;
        }
    }
    D3D9TransformCacheReset();
    return 1;
}

// Makes no device call, so it relies on the device's own world transform being identity, as on a
// new or reset device.
void D3D9TransformCacheReset()
{
    if (transforms.matrices == nullptr) {
        return;
    }
    FreeSlots();
    auto* world = static_cast<D3DMATRIX*>(FreeListAlloc(transforms.matrices, kMatrixHint));
    if (world != nullptr) {
        *world = kIdentity;
    }
    transforms.slots[D3DTS_WORLD] = world;
    // Without a stored identity the flag stays false, and the next identity request goes to the
    // device.
    transforms.worldIsIdentity = world != nullptr;
}

void D3D9TransformCacheDestroy()
{
    if (transforms.matrices == nullptr) {
        return;
    }
    FreeSlots();
    FreeListDestroy(transforms.matrices);
    transforms = TransformCache{};
}

int D3D9SetTransform(DWORD index, const D3DMATRIX* matrix)
{
    if (index >= kD3D9TransformCount) {
        return 0;
    }
    const D3DMATRIX& wanted = matrix != nullptr ? *matrix : kIdentity;
    if (transforms.slots[index] != nullptr && Equal(*transforms.slots[index], wanted)) {
        return 1;
    }
    // D3D9SetWorldTransform trusts this flag without looking at the slot, so it has to follow
    // world changes made here too.
    if (index == D3DTS_WORLD) {
        transforms.worldIsIdentity = Equal(wanted, kIdentity);
    }
    return StoreAndSend(index, wanted);
}

int D3D9GetTransform(DWORD index, D3DMATRIX* matrix)
{
    if (index >= kD3D9TransformCount || matrix == nullptr) {
        return 0;
    }
    *matrix = transforms.slots[index] != nullptr ? *transforms.slots[index] : kIdentity;
    return 1;
}

int D3D9SetWorldTransform(const Matrix* matrix)
{
    if (matrix == nullptr || (matrix->flags & kMatrixFlagIdentity) != 0) {
        return transforms.worldIsIdentity ? 1 : D3D9SetTransform(D3DTS_WORLD, nullptr);
    }
    // Position goes in the fourth row, and the fourth column is the constant 0, 0, 0, 1.
    const D3DMATRIX widened{{{matrix->right.x, matrix->right.y, matrix->right.z, 0.0f},
                             {matrix->up.x, matrix->up.y, matrix->up.z, 0.0f},
                             {matrix->at.x, matrix->at.y, matrix->at.z, 0.0f},
                             {matrix->pos.x, matrix->pos.y, matrix->pos.z, 1.0f}}};
    const D3DMATRIX* cached = transforms.slots[D3DTS_WORLD];
    if (!transforms.worldIsIdentity && cached != nullptr && Equal(*cached, widened)) {
        return 1;
    }
    // A matrix with identity values but no identity flag also comes here; the cleared flag then
    // costs a comparison later.
    transforms.worldIsIdentity = false;
    return StoreAndSend(D3DTS_WORLD, widened);
}

}  // namespace ox
