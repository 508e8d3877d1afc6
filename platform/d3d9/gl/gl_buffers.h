#pragma once

#include "platform/d3d9/gl/gl_shared.h"
#include "platform/d3d9/null/null_buffers.h"

#include <memory>

namespace d3d9 {

// The OpenGL buffer object behind a vertex or index buffer, which draws read instead of the memory
// copy. Locks write the memory copy; what they wrote goes up when the last lock ends. A discarding
// lock gives the buffer object new storage, so draws still queued keep reading the old contents;
// bytes written under no-overwrite locks alone go up without waiting for queued draws, which the
// caller promised not to disturb.
class GlBufferObject {
public:
    // bytes: the memory copy at creation.
    GlBufferObject(const std::vector<BYTE>& bytes, DWORD usage, std::shared_ptr<GlShared> shared);
    ~GlBufferObject();
    GlBufferObject(const GlBufferObject&) = delete;
    GlBufferObject& operator=(const GlBufferObject&) = delete;

    GLuint Name() const { return m_name; }
    // A lock the memory copy accepted; size 0 reaches the end of the buffer.
    void NoteLock(UINT offset, UINT size, DWORD flags);
    // An unlock the memory copy accepted, leaving locksLeft locks.
    void AfterUnlock(const std::vector<BYTE>& bytes, unsigned locksLeft);

private:
    void Upload(const std::vector<BYTE>& bytes);

    std::shared_ptr<GlShared> m_shared;
    GLuint m_name = 0;
    UINT m_length;
    GLenum m_usage;
    // The bytes written under the locks since the last upload: [m_writtenBegin, m_writtenEnd).
    UINT m_writtenBegin = 0;
    UINT m_writtenEnd = 0;
    bool m_discarded = false;
    bool m_onlyNoOverwrite = true;
};

// A vertex or index buffer of the gl back end: the null device's buffer, which checks the locks and
// keeps the memory copy, and its buffer object.
template <class Interface, class Desc> class GlBuffer final : public RefCounted<Interface> {
public:
    using Inner = NullBuffer<Interface, Desc>;

    // Takes over the creating reference of the inner buffer.
    GlBuffer(Inner* inner, std::shared_ptr<GlShared> shared);
    ~GlBuffer() override;

    static GlBuffer* From(Interface* buffer) { return dynamic_cast<GlBuffer*>(buffer); }

    D3DRESOURCETYPE GetType() override { return m_inner->GetType(); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(Desc* desc) override { return m_inner->GetDesc(desc); }

    Inner* InnerBuffer() const { return m_inner; }
    GLuint Name() const { return m_object.Name(); }

private:
    Inner* m_inner;
    GlBufferObject m_object;
};

using GlVertexBuffer = GlBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using GlIndexBuffer = GlBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

extern template class GlBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
extern template class GlBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

// The buffer to hand the null device.
IDirect3DVertexBuffer9* InnerBuffer(IDirect3DVertexBuffer9* buffer);
IDirect3DIndexBuffer9* InnerBuffer(IDirect3DIndexBuffer9* buffer);

}  // namespace d3d9
