/*
 * Expresses Direct3D texture-stage and sampler states through OpenGL's fixed-function combiners,
 * texture matrix and sampler objects. ApplyStageCombine runs SetCombine twice, once for colour and
 * once for alpha, with a name table selecting the parameters each pass writes. ApplyStageCombine
 * and ApplyTextureMatrix change the active texture unit, so the caller must select the stage's
 * unit first; ApplySampler addresses its sampler object by name and does not depend on the unit.
 */
#include "platform/d3d9/gl/gl_texture_stages.h"

#include "platform/d3d9/gl/gl_state_mapping.h"

#include <algorithm>

namespace d3d9 {

namespace {

// The low four bits select the source; the complement and alpha-replicate modifiers lie above them
// and are left to Operand.
constexpr DWORD kArgumentMask = 0xF;
constexpr DWORD kGenerationMask = 0xFFFF0000;

GLenum Source(DWORD argument)
{
    switch (argument & kArgumentMask) {
    case D3DTA_CURRENT:
        // On the first unit GL_PREVIOUS yields the primary colour, which matches the platform,
        // where the current colour of stage 0 is the diffuse one.
        return GL_PREVIOUS;
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    // The combiners see neither the specular colour nor a temporary register.
    case D3DTA_TEMP:
        return GL_PREVIOUS;
    default:
        return GL_PRIMARY_COLOR;
    }
}

GLenum Operand(DWORD argument, bool alpha)
{
    const bool complement = argument & D3DTA_COMPLEMENT;
    // The alpha combiner accepts only alpha operands, so the alpha pass takes this branch whatever
    // the modifiers say.
    if (alpha || (argument & D3DTA_ALPHAREPLICATE)) {
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    }
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// The parameter names of one combiner half, so that the same code can program colour and alpha.
struct CombineNames {
    GLenum combine, scale;
    GLenum sources[3];
    GLenum operands[3];
};

constexpr CombineNames kColourNames{GL_COMBINE_RGB,
                                    GL_RGB_SCALE,
                                    {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                    {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB}};
constexpr CombineNames kAlphaNames{GL_COMBINE_ALPHA,
                                   GL_ALPHA_SCALE,
                                   {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA},
                                   {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA}};

void SetArgument(const CombineNames& names, int slot, DWORD argument, bool alpha)
{
    glTexEnvi(GL_TEXTURE_ENV, names.sources[slot], static_cast<GLint>(Source(argument)));
    glTexEnvi(GL_TEXTURE_ENV, names.operands[slot], static_cast<GLint>(Operand(argument, alpha)));
}

// An interpolation between the two arguments by the alpha of a source.
void SetBlendByAlpha(const CombineNames& names, DWORD arg1, DWORD arg2, DWORD weight, bool alpha)
{
    // GL_INTERPOLATE computes a0 * a2 + a1 * (1 - a2): with a weight of 0.25, a first argument of
    // 1 and a second of 0, the result is 0.25.
    glTexEnvi(GL_TEXTURE_ENV, names.combine, GL_INTERPOLATE);
    SetArgument(names, 0, arg1, alpha);
    SetArgument(names, 1, arg2, alpha);
    // The weight is an alpha even in the colour pass, hence the fixed true in place of the
    // caller's flag.
    SetArgument(names, 2, weight | D3DTA_ALPHAREPLICATE, true);
}

void SetCombine(const CombineNames& names, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, bool alpha)
{
    // These defaults are D3DTOP_MODULATE, which has no case of its own. The 2X and 4X forms change
    // only the scale: 0.5 * 0.5 * 2 = 0.5.
    GLint scale = 1;
    GLenum function = GL_MODULATE;
    switch (op) {
    case D3DTOP_DISABLE:
        function = GL_REPLACE;
        // A disabled operation passes the previous result through unchanged.
        arg1 = D3DTA_CURRENT;
        break;
    case D3DTOP_SELECTARG1:
        function = GL_REPLACE;
        break;
    case D3DTOP_SELECTARG2:
        function = GL_REPLACE;
        // GL_REPLACE reads only the first slot, so the second argument is moved there.
        arg1 = arg2;
        break;
    case D3DTOP_MODULATE2X:
        scale = 2;
        break;
    case D3DTOP_MODULATE4X:
        scale = 4;
        break;
    case D3DTOP_ADD:
        function = GL_ADD;
        break;
    case D3DTOP_ADDSIGNED:
        function = GL_ADD_SIGNED;
        break;
    case D3DTOP_SUBTRACT:
        function = GL_SUBTRACT;
        break;
    case D3DTOP_DOTPRODUCT3:
        function = alpha ? GL_MODULATE : GL_DOT3_RGBA;
        break;
    case D3DTOP_BLENDDIFFUSEALPHA:
        SetBlendByAlpha(names, arg1, arg2, D3DTA_DIFFUSE, alpha);
        return;
    case D3DTOP_BLENDTEXTUREALPHA:
        SetBlendByAlpha(names, arg1, arg2, D3DTA_TEXTURE, alpha);
        return;
    case D3DTOP_BLENDFACTORALPHA:
        SetBlendByAlpha(names, arg1, arg2, D3DTA_TFACTOR, alpha);
        return;
    case D3DTOP_BLENDCURRENTALPHA:
        SetBlendByAlpha(names, arg1, arg2, D3DTA_CURRENT, alpha);
        return;
    case D3DTOP_LERP:
        glTexEnvi(GL_TEXTURE_ENV, names.combine, GL_INTERPOLATE);
        SetArgument(names, 0, arg1, alpha);
        SetArgument(names, 1, arg2, alpha);
        // Argument 0 is the weight on the platform but sits in OpenGL's third slot.
        SetArgument(names, 2, arg0, alpha);
        glTexEnvi(GL_TEXTURE_ENV, names.scale, 1);
        return;
    default:
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, names.combine, static_cast<GLint>(function));
    SetArgument(names, 0, arg1, alpha);
    SetArgument(names, 1, arg2, alpha);
    glTexEnvi(GL_TEXTURE_ENV, names.scale, scale);
}

GLint Address(DWORD mode)
{
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLint MinificationFilter(DWORD minFilter, DWORD mipFilter)
{
    // Anisotropic has a higher value than linear and counts as linear here; ApplySampler sets its
    // degree separately.
    const bool linear = minFilter >= D3DTEXF_LINEAR;
    // Without a mip filter the plain modes keep sampling on the base level.
    if (mipFilter == D3DTEXF_NONE) {
        return linear ? GL_LINEAR : GL_NEAREST;
    }
    if (mipFilter == D3DTEXF_POINT) {
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    }
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

}  // namespace

void ApplyStageCombine(const StageStates& stage, D3DCOLOR textureFactor)
{
    // The combiner settings take effect only in GL_COMBINE mode.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    const std::array<float, 4> factor = ColourFloats(textureFactor);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor.data());
    SetCombine(kColourNames, stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2],
               stage[D3DTSS_COLORARG0], false);
    SetCombine(kAlphaNames, stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2],
               stage[D3DTSS_ALPHAARG0], true);
}

void ApplyTextureMatrix(const StageStates& stage, const D3DMATRIX& textureMatrix)
{
    // The upper half of the index state tells how coordinates are generated; the lower half, a set
    // number, is masked off.
    const DWORD generation = stage[D3DTSS_TEXCOORDINDEX] & kGenerationMask;
    glMatrixMode(GL_TEXTURE);
    const DWORD flags = stage[D3DTSS_TEXTURETRANSFORMFLAGS];
    if ((flags & ~D3DTTFF_PROJECTED) == D3DTTFF_DISABLE) {
        glLoadIdentity();
    } else {
        D3DMATRIX matrix = textureMatrix;
        // Two passed-through coordinates are extended with 1 in the third place on the platform, in the
        // fourth in OpenGL: the translation row moves accordingly.
        if (generation == D3DTSS_TCI_PASSTHRU && (flags & ~D3DTTFF_PROJECTED) == D3DTTFF_COUNT2) {
            // A scroll of 0.25 stored in m[2][0] moves to m[3][0], where OpenGL's implied fourth
            // coordinate of 1 picks it up.
            std::swap(matrix.m[2], matrix.m[3]);
        }
        // Unprojected coordinates are used as they come out on the platform; OpenGL always divides by
        // the fourth, which must then stay 1 whatever the matrix's last column holds.
        if ((flags & D3DTTFF_PROJECTED) == 0) {
            // Runs after the swap, so that the 1 lands in the row that finally multiplies the
            // fourth coordinate.
            for (int row = 0; row < 3; ++row) {
                matrix.m[row][3] = 0.0f;
            }
            matrix.m[3][3] = 1.0f;
        }
        // No transpose is needed: row-major storage for row vectors has the same memory layout as
        // OpenGL's column-major storage for column vectors.
        glLoadMatrixf(&matrix.m[0][0]);
    }
    // Later matrix calls elsewhere would otherwise change the texture matrix.
    glMatrixMode(GL_MODELVIEW);
}

void ApplySampler(GLuint sampler, const SamplerStates& states)
{
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, Address(states[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, Address(states[D3DSAMP_ADDRESSV]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, Address(states[D3DSAMP_ADDRESSW]));
    const std::array<float, 4> border = ColourFloats(states[D3DSAMP_BORDERCOLOR]);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border.data());
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        MinificationFilter(states[D3DSAMP_MINFILTER], states[D3DSAMP_MIPFILTER]));
    const bool anisotropic = states[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC;
    // OpenGL rejects an anisotropy below 1, so a state of 0 is raised to 1; other filters get 1,
    // which turns it off.
    const float anisotropy = anisotropic ? static_cast<float>(std::max<DWORD>(1, states[D3DSAMP_MAXANISOTROPY])) : 1.0f;
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, StateFloat(states[D3DSAMP_MIPMAPLODBIAS]));
    // The platform's state is the index of the most detailed level allowed: a value of 2 keeps
    // levels 0 and 1 from being sampled.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(states[D3DSAMP_MAXMIPLEVEL]));
}

}  // namespace d3d9
