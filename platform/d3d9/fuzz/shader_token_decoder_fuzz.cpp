#include "platform/d3d9/fuzz/shader_fuzz_checks.h"
#include "platform/d3d9/shader_tokens.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Any bytes as a token stream, read within them: what decodes must hold to the accepted programs'
// checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<DWORD> tokens(size / sizeof(DWORD));
    if (!tokens.empty()) {
        std::memcpy(tokens.data(), data, tokens.size() * sizeof(DWORD));
    }
    d3d9::ShaderProgram program;
    std::size_t used = 0;
    if (d3d9::DecodeShaderTokens(tokens.data(), tokens.size(), &program, &used)) {
        d3d9::CheckAcceptedProgram(program);
    }
    return 0;
}
