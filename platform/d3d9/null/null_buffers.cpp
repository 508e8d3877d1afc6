/*
 * Implements vertex and index buffers as plain byte arrays in system memory. One class template
 * serves both kinds, with small traits and overloads supplying what differs. A call to lock or
 * unlock goes to the shared ledger first, which logs it and may answer with an injected failure,
 * and only then to BufferBytes, which enforces the lock rules.
 */
#include "platform/d3d9/null/null_buffers.h"

#include <algorithm>

namespace d3d9 {

namespace {

constexpr BYTE kDiscardedByte = 0xCD;

// Left undefined on purpose of type checking: using any interface without a specialisation below
// fails to compile.
template <class Interface> struct BufferNames;

template <> struct BufferNames<IDirect3DVertexBuffer9> {
    static constexpr D3DRESOURCETYPE kType = D3DRTYPE_VERTEXBUFFER;
    static constexpr const char* kLock = "IDirect3DVertexBuffer9::Lock";
    static constexpr const char* kUnlock = "IDirect3DVertexBuffer9::Unlock";
};

template <> struct BufferNames<IDirect3DIndexBuffer9> {
    static constexpr D3DRESOURCETYPE kType = D3DRTYPE_INDEXBUFFER;
    static constexpr const char* kLock = "IDirect3DIndexBuffer9::Lock";
    static constexpr const char* kUnlock = "IDirect3DIndexBuffer9::Unlock";
};

// GetDesc picks between these overloads by the type of the description pointer; the third argument
// is a vertex format here and an index format in the other.
void Describe(D3DVERTEXBUFFER_DESC* desc, DWORD usage, DWORD fvf, D3DPOOL pool, UINT size)
{
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage, pool, size, fvf};
}

void Describe(D3DINDEXBUFFER_DESC* desc, DWORD usage, DWORD format, D3DPOOL pool, UINT size)
{
    *desc = D3DINDEXBUFFER_DESC{format, D3DRTYPE_INDEXBUFFER, usage, pool, size};
}

}  // namespace

BufferBytes::BufferBytes(UINT length, DWORD usage) : m_bytes(length), m_usage(usage) {}

HRESULT BufferBytes::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data) {
        return D3DERR_INVALIDCALL;
    }
    const std::size_t length = m_bytes.size();
    // Comparing with the remaining length avoids a wrapping sum: offset 16 plus size 0xFFFFFFF8
    // would be 8 in 32 bits and pass. A size of 0 is accepted at any offset up to the length.
    if (offset > length || size > length - offset) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(m_usage & D3DUSAGE_DYNAMIC)) {
        return D3DERR_INVALIDCALL;
    }
    if (flags & D3DLOCK_DISCARD) {
        // The whole buffer is overwritten, not just the locked range, and this also happens when
        // both flags are given.
        std::fill(m_bytes.begin(), m_bytes.end(), kDiscardedByte);
    }
    *data = m_bytes.data() + offset;
    // The array is never resized, so pointers from earlier nested locks stay valid. Each
    // successful lock needs its own Unlock.
    ++m_locks;
    return D3D_OK;
}

HRESULT BufferBytes::Unlock()
{
    if (m_locks == 0) {
        return D3DERR_INVALIDCALL;
    }
    --m_locks;
    return D3D_OK;
}

template <class Interface, class Desc>
NullBuffer<Interface, Desc>::NullBuffer(UINT length, DWORD usage, DWORD formatOrFvf, D3DPOOL pool,
                                        std::shared_ptr<DeviceLedger> ledger)
    : m_bytes(length, usage),
      m_usage(usage),
      m_formatOrFvf(formatOrFvf),
      m_pool(pool),
      m_entry(std::move(ledger), pool == D3DPOOL_DEFAULT)
{
}

template <class Interface, class Desc> D3DRESOURCETYPE NullBuffer<Interface, Desc>::GetType()
{
    return BufferNames<Interface>::kType;
}

template <class Interface, class Desc>
HRESULT NullBuffer<Interface, Desc>::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    // The call is logged before its arguments are checked, so refused locks appear in the log too.
    // An injected failure returns before the lock count changes and must not be paired with an
    // Unlock.
    const HRESULT failure =
        m_entry.Ledger().Enter(BufferNames<Interface>::kLock, {CallArgument(this), offset, size, flags});
    if (FAILED(failure)) {
        return failure;
    }
    return m_bytes.Lock(offset, size, data, flags);
}

template <class Interface, class Desc> HRESULT NullBuffer<Interface, Desc>::Unlock()
{
    const HRESULT failure = m_entry.Ledger().Enter(BufferNames<Interface>::kUnlock, {CallArgument(this)});
    if (FAILED(failure)) {
        return failure;
    }
    return m_bytes.Unlock();
}

template <class Interface, class Desc> HRESULT NullBuffer<Interface, Desc>::GetDesc(Desc* desc)
{
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    Describe(desc, m_usage, m_formatOrFvf, m_pool, static_cast<UINT>(m_bytes.Bytes().size()));
    return D3D_OK;
}

// The member definitions live in this file, and the header declares these two instantiations
// extern. Another buffer kind needs a line in both places.
template class NullBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class NullBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

}  // namespace d3d9
