/*
 * Keeps an OpenGL buffer object in step with the memory copy that the null device's buffer holds.
 * Lock and Unlock go to the inner buffer first, and only calls it accepts reach the
 * GlBufferObject: NoteLock gathers the written range and the flags, AfterUnlock uploads once no
 * lock is left. The shared contextAlive flag lets a buffer outlive the GL context, after which
 * uploads and the deletion of the GL name are skipped.
 */
#include "platform/d3d9/gl/gl_buffers.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// Uploads go through the copy target, so the array and element bindings of draws stay as they were.
constexpr GLenum kUploadTarget = GL_COPY_WRITE_BUFFER;

template <class Desc, class Inner> DWORD UsageOf(Inner* inner)
{
    Desc desc{};
    inner->GetDesc(&desc);
    return desc.Usage;
}

}  // namespace

GlBufferObject::GlBufferObject(const std::vector<BYTE>& bytes, DWORD usage, std::shared_ptr<GlShared> shared)
    : m_shared(std::move(shared)),
      m_length(static_cast<UINT>(bytes.size())),
      m_usage(usage & D3DUSAGE_DYNAMIC ? GL_STREAM_DRAW : GL_STATIC_DRAW)
{
    glGenBuffers(1, &m_name);
    glBindBuffer(kUploadTarget, m_name);
    glBufferData(kUploadTarget, static_cast<GLsizeiptr>(m_length), bytes.data(), m_usage);
    glBindBuffer(kUploadTarget, 0);
}

GlBufferObject::~GlBufferObject()
{
    if (m_shared->contextAlive) {
        glDeleteBuffers(1, &m_name);
    }
}

void GlBufferObject::NoteLock(UINT offset, UINT size, DWORD flags)
{
    // A read-only lock adds nothing to the range, so an unlock after such locks alone uploads
    // nothing.
    if (flags & D3DLOCK_READONLY) {
        return;
    }
    const UINT end = size == 0 ? m_length : offset + size;
    // An empty range means nothing is noted yet. Later locks widen it to one span, gap included:
    // [0, 16) and [64, 80) go up as [0, 80).
    if (m_writtenBegin == m_writtenEnd) {
        m_writtenBegin = offset;
        m_writtenEnd = end;
    } else {
        m_writtenBegin = std::min(m_writtenBegin, offset);
        m_writtenEnd = std::max(m_writtenEnd, end);
    }
    m_discarded = m_discarded || (flags & D3DLOCK_DISCARD);
    // A single writing lock without the flag clears this until the last lock ends, and the whole
    // range then takes the ordinary copy.
    m_onlyNoOverwrite = m_onlyNoOverwrite && (flags & D3DLOCK_NOOVERWRITE);
}

void GlBufferObject::AfterUnlock(const std::vector<BYTE>& bytes, unsigned locksLeft)
{
    if (locksLeft > 0) {
        return;
    }
    if (m_shared->contextAlive && m_writtenBegin < m_writtenEnd) {
        Upload(bytes);
    }
    m_writtenBegin = m_writtenEnd = 0;
    m_discarded = false;
    m_onlyNoOverwrite = true;
}

void GlBufferObject::Upload(const std::vector<BYTE>& bytes)
{
    const auto offset = static_cast<GLintptr>(m_writtenBegin);
    const auto size = static_cast<GLsizeiptr>(m_writtenEnd - m_writtenBegin);
    const BYTE* written = bytes.data() + m_writtenBegin;
    glBindBuffer(kUploadTarget, m_name);
    // Null data asks for fresh storage of the full length. Only the written range is filled below;
    // the rest stays undefined until a later lock writes it.
    if (m_discarded) {
        glBufferData(kUploadTarget, static_cast<GLsizeiptr>(m_length), nullptr, m_usage);
    }
    void* mapped = nullptr;
    if (m_onlyNoOverwrite) {
        mapped = glMapBufferRange(kUploadTarget, offset, size,
                                  GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    }
    // A mapping the driver refuses leaves the ordinary copy, which waits for the draws reading the range.
    if (mapped) {
        std::memcpy(mapped, written, static_cast<std::size_t>(size));
        glUnmapBuffer(kUploadTarget);
    } else {
        glBufferSubData(kUploadTarget, offset, size, written);
    }
    glBindBuffer(kUploadTarget, 0);
}

template <class Interface, class Desc>
GlBuffer<Interface, Desc>::GlBuffer(Inner* inner, std::shared_ptr<GlShared> shared)
    : m_inner(inner), m_object(inner->Bytes(), UsageOf<Desc>(inner), std::move(shared))
{
}

template <class Interface, class Desc> GlBuffer<Interface, Desc>::~GlBuffer()
{
    m_inner->Release();
}

template <class Interface, class Desc>
HRESULT GlBuffer<Interface, Desc>::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    const HRESULT result = m_inner->Lock(offset, size, data, flags);
    if (SUCCEEDED(result)) {
        m_object.NoteLock(offset, size, flags);
    }
    return result;
}

template <class Interface, class Desc> HRESULT GlBuffer<Interface, Desc>::Unlock()
{
    // The inner unlock comes first, so that LockCount no longer includes the lock just ended.
    const HRESULT result = m_inner->Unlock();
    if (SUCCEEDED(result)) {
        m_object.AfterUnlock(m_inner->Bytes(), m_inner->LockCount());
    }
    return result;
}

template class GlBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class GlBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

IDirect3DVertexBuffer9* InnerBuffer(IDirect3DVertexBuffer9* buffer)
{
    // From gives null both for a null pointer and for a buffer of another class; either is passed
    // on unchanged.
    GlVertexBuffer* gl = GlVertexBuffer::From(buffer);
    return gl ? gl->InnerBuffer() : buffer;
}

IDirect3DIndexBuffer9* InnerBuffer(IDirect3DIndexBuffer9* buffer)
{
    GlIndexBuffer* gl = GlIndexBuffer::From(buffer);
    return gl ? gl->InnerBuffer() : buffer;
}

}  // namespace d3d9
