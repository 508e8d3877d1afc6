/*
 * Encodes an accepted program, decodes it again and compares the two, then translates it once for
 * each of four fog kinds, aborting at the first mismatch.
 */
#include "platform/d3d9/fuzz/shader_fuzz_checks.h"

#include "platform/d3d9/gl/gl_shader_translation.h"
#include "platform/d3d9/shader_tokens.h"

#include <cstdlib>

namespace d3d9 {

void CheckAcceptedProgram(const ShaderProgram& program)
{
    const std::vector<DWORD> tokens = EncodeShaderTokens(program);
    ShaderProgram decoded;
    std::size_t used = 0;
    if (!DecodeShaderTokens(tokens.data(), tokens.size(), &decoded, &used) || used != tokens.size() ||
        !(decoded == program)) {
        std::abort();
    }
    for (GlFogKind fog : {GlFogKind::None, GlFogKind::Linear, GlFogKind::Exp2, GlFogKind::Factor}) {
        // The second argument is 0xFF in the pass without fog and 0 in the others, so both
        // extremes get translated.
        const std::string source =
            IsPixelShaderVersion(program.version)
                ? TranslatePixelShader(program, fog == GlFogKind::None ? 0xFF : 0, fog, 8.0f).source
                : TranslateVertexShader(program, fog).source;
        if (source.find("void main()") == std::string::npos) {
            std::abort();
        }
    }
}

}  // namespace d3d9
