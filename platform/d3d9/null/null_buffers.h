#pragma once

#include "platform/d3d9/null/device_ledger.h"
#include "platform/d3d9/null/ref_counted.h"

#include <vector>

namespace d3d9 {

// The bytes of a vertex or index buffer and its lock rules. Locks nest, as on the platform; discard
// and no-overwrite belong to dynamic buffers. After a discard the old contents are gone (filled with
// a visible pattern); no-overwrite keeps them.
class BufferBytes {
public:
    BufferBytes(UINT length, DWORD usage);

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();

    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    unsigned LockCount() const { return m_locks; }

private:
    std::vector<BYTE> m_bytes;
    DWORD m_usage;
    unsigned m_locks = 0;
};

// Vertex and index buffers differ only in their description and the names their calls are recorded
// under.
template <class Interface, class Desc> class NullBuffer final : public RefCounted<Interface> {
public:
    NullBuffer(UINT length, DWORD usage, DWORD formatOrFvf, D3DPOOL pool, std::shared_ptr<DeviceLedger> ledger);

    static NullBuffer* From(Interface* buffer) { return dynamic_cast<NullBuffer*>(buffer); }

    D3DRESOURCETYPE GetType() override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(Desc* desc) override;

    const std::vector<BYTE>& Bytes() const { return m_bytes.Bytes(); }
    unsigned LockCount() const { return m_bytes.LockCount(); }
    // The index format (index buffers) or the vertex format (vertex buffers) given at creation.
    DWORD FormatOrFvf() const { return m_formatOrFvf; }

private:
    BufferBytes m_bytes;
    DWORD m_usage;
    DWORD m_formatOrFvf;
    D3DPOOL m_pool;
    DefaultPoolEntry m_entry;
};

using NullVertexBuffer = NullBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using NullIndexBuffer = NullBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

extern template class NullBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
extern template class NullBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

}  // namespace d3d9
