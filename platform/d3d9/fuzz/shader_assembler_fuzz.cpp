/*
 * Feeds arbitrary bytes to D3DXAssembleShader and aborts when either outcome breaks its contract,
 * which the fuzzer reports as a crash. A successful result is decoded again and handed to
 * CheckAcceptedProgram.
 */
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/fuzz/shader_fuzz_checks.h"
#include "platform/d3d9/shader_tokens.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Any text through the assembler: a failure leaves no shader and a terminated reason; a success
// gives tokens that decode, round-trip and translate.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LPD3DXBUFFER shader = nullptr;
    LPD3DXBUFFER errors = nullptr;
    const HRESULT result = D3DXAssembleShader(reinterpret_cast<const char*>(data), static_cast<UINT>(size), nullptr,
                                              nullptr, D3DXSHADER_SKIPOPTIMIZATION, &shader, &errors);
    if (FAILED(result)) {
        const auto* text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : nullptr;
        // The order matters: text is known to be non-null before strncmp and the last-byte test
        // read it.
        if (shader || !text || std::strncmp(text, "line ", 5) != 0 || text[errors->GetBufferSize() - 1] != '\0') {
            std::abort();
        }
        errors->Release();
        return 0;
    }
    if (errors) {
        std::abort();
    }
    std::vector<DWORD> tokens(shader->GetBufferSize() / sizeof(DWORD));
    std::memcpy(tokens.data(), shader->GetBufferPointer(), tokens.size() * sizeof(DWORD));
    shader->Release();
    d3d9::ShaderProgram program;
    std::size_t used = 0;
    // Decoding must also consume the whole buffer, so tokens left over behind the end token count
    // as a failure.
    if (!d3d9::DecodeShaderTokens(tokens.data(), tokens.size(), &program, &used) || used != tokens.size()) {
        std::abort();
    }
    d3d9::CheckAcceptedProgram(program);
    return 0;
}
