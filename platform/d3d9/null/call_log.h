#pragma once

#include "platform/d3d9/d3d9_types.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace d3d9 {

// One call the null device received: the method ("SetRenderState", "IDirect3DVertexBuffer9::Lock")
// and its arguments as integers (pointers as addresses, floats as their bits).
struct RecordedCall {
    std::string method;
    std::vector<std::uint64_t> arguments;
};

inline std::uint64_t CallArgument(const void* pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer);
}
std::uint64_t CallArgument(float value);

// The calls in order. Only the newest ones are kept, so that a long headless run stays bounded.
class CallLog {
public:
    static constexpr std::size_t kCapacity = 1u << 16;

    void Add(const char* method, std::initializer_list<std::uint64_t> arguments);
    void Clear();

    const std::deque<RecordedCall>& Calls() const { return m_calls; }
    // The calls of one method, oldest first.
    std::vector<RecordedCall> Named(const std::string& method) const;
    std::size_t Count(const std::string& method) const;

private:
    std::deque<RecordedCall> m_calls;
};

}  // namespace d3d9
