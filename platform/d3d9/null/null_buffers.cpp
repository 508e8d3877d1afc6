#include "platform/d3d9/null/null_buffers.h"

#include <algorithm>

namespace d3d9 {

namespace {

constexpr BYTE kDiscardedByte = 0xCD;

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

void Describe(D3DVERTEXBUFFER_DESC* desc, DWORD usage, DWORD fvf, D3DPOOL pool, UINT size)
{
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage, pool, size, fvf};
}

void Describe(D3DINDEXBUFFER_DESC* desc, DWORD usage, DWORD format, D3DPOOL pool, UINT size)
{
    *desc = D3DINDEXBUFFER_DESC{format, D3DRTYPE_INDEXBUFFER, usage, pool, size};
}

}  // namespace

BufferBytes::BufferBytes(UINT length, DWORD usage) : bytes_(length), usage_(usage) {}

HRESULT BufferBytes::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    const std::size_t length = bytes_.size();
    if (offset > length || size > length - offset)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(usage_ & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    if (flags & D3DLOCK_DISCARD)
        std::fill(bytes_.begin(), bytes_.end(), kDiscardedByte);
    *data = bytes_.data() + offset;
    ++locks_;
    return D3D_OK;
}

HRESULT BufferBytes::Unlock()
{
    if (locks_ == 0)
        return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
}

template <class Interface, class Desc>
NullBuffer<Interface, Desc>::NullBuffer(UINT length, DWORD usage, DWORD formatOrFvf, D3DPOOL pool,
                                        std::shared_ptr<DeviceLedger> ledger)
    : bytes_(length, usage),
      usage_(usage),
      formatOrFvf_(formatOrFvf),
      pool_(pool),
      entry_(std::move(ledger), pool == D3DPOOL_DEFAULT)
{
}

template <class Interface, class Desc> D3DRESOURCETYPE NullBuffer<Interface, Desc>::GetType()
{
    return BufferNames<Interface>::kType;
}

template <class Interface, class Desc>
HRESULT NullBuffer<Interface, Desc>::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    const HRESULT failure =
        entry_.Ledger().Enter(BufferNames<Interface>::kLock, {CallArgument(this), offset, size, flags});
    if (FAILED(failure))
        return failure;
    return bytes_.Lock(offset, size, data, flags);
}

template <class Interface, class Desc> HRESULT NullBuffer<Interface, Desc>::Unlock()
{
    const HRESULT failure = entry_.Ledger().Enter(BufferNames<Interface>::kUnlock, {CallArgument(this)});
    if (FAILED(failure))
        return failure;
    return bytes_.Unlock();
}

template <class Interface, class Desc> HRESULT NullBuffer<Interface, Desc>::GetDesc(Desc* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    Describe(desc, usage_, formatOrFvf_, pool_, static_cast<UINT>(bytes_.Bytes().size()));
    return D3D_OK;
}

template class NullBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class NullBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

}  // namespace d3d9
