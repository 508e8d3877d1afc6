#pragma once

#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/null/ref_counted.h"

#include <vector>

namespace d3d9 {

// A reference-counted block of bytes handed to the caller.
class D3DXByteBuffer final : public RefCounted<ID3DXBuffer> {
public:
    explicit D3DXByteBuffer(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}

    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    std::vector<BYTE> m_bytes;
};

}  // namespace d3d9
