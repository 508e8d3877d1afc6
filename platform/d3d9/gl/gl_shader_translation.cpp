/*
 * Writes Direct3D 9 shader programs, already decoded into instructions, as GLSL 1.20 source. Each
 * entry point scans the program for the constants, inputs or sampler stages it uses, declares
 * them, and wraps the translated instructions in a main() that sets up the registers and copies
 * the results to OpenGL's built-in outputs. Every instruction that yields a value first becomes a
 * temporary and is then written to its destination under the write mask. Vertex and pixel halves
 * meet in the built-in colours, texture coordinates and fog coordinate, so both must be translated
 * for the same fog kind.
 */
#include "platform/d3d9/gl/gl_shader_translation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

namespace d3d9 {

namespace {

constexpr const char kComponents[] = "xyzw";
constexpr UINT kTexCoordOutputs = 8;
constexpr UINT kInputRegisters = 16;
constexpr UINT kStages = 8;

// Scalar vertex instructions read the component their source's swizzle puts last.
constexpr UINT kScalarSlot = 3;

// Vertex shaders 1.1 give expp and logp as four parts, later versions as one value.
constexpr const char kVertexHelpers[] = "vec4 ExpParts(float s)\n"
                                        "{\n"
                                        "    return vec4(exp2(floor(s)), fract(s), exp2(s), 1.0);\n"
                                        "}\n"
                                        "vec4 LogParts(float s)\n"
                                        "{\n"
                                        "    float a = abs(s);\n"
                                        "    float e = floor(log2(a));\n"
                                        "    return vec4(e, a / exp2(e), log2(a), 1.0);\n"
                                        "}\n"
                                        "vec4 Lit(vec4 s)\n"
                                        "{\n"
                                        "    float power = clamp(s.w, -128.0, 128.0);\n"
                                        "    float specular = s.x > 0.0 && s.y > 0.0 ? pow(s.y, power) : 0.0;\n"
                                        "    return vec4(1.0, max(s.x, 0.0), specular, 1.0);\n"
                                        "}\n";

// A GLSL float literal; values GLSL cannot write become the nearest it can.
std::string Literal(float value)
{
    // GLSL 1.20 has no literal for NaN, and std::clamp would pass it through, so it is replaced
    // before the clamp that turns infinities into the largest finite values.
    if (std::isnan(value)) {
        value = 0.0f;
    }
    value = std::clamp(value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    char text[32];
    // Nine significant digits are enough to bring back the same float.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string literal = text;
    // "%.9g" prints 1.0f as "1", which GLSL would read as an integer; it becomes "1.0", while
    // "0.5" and "1e+10" already read as floats.
    if (literal.find_first_of(".e") == std::string::npos) {
        literal += ".0";
    }
    return literal;
}

float FloatOf(DWORD bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Bit 0 stands for x and bit 3 for w, so a mask of 0xB gives "xyw".
std::string MaskLetters(DWORD mask)
{
    std::string letters;
    for (UINT i = 0; i < 4; ++i) {
        if (mask & (1u << i)) {
            letters += kComponents[i];
        }
    }
    return letters;
}

// Two bits choose the source of each component, lowest pair first: 0xE4 gives "xyzw" and 0x55
// gives "yyyy".
std::string SwizzleLetters(DWORD swizzle)
{
    std::string letters;
    for (UINT i = 0; i < 4; ++i) {
        letters += kComponents[(swizzle >> (2 * i)) & 3];
    }
    return letters;
}

std::string Indexed(const char* name, UINT index)
{
    return name + std::to_string(index);
}

// The parentheses let the result stand inside any larger expression. Modifiers not listed, such as
// the divisions by z and w, leave the expression as it is; Coordinates deals with those two.
std::string Modified(D3DSHADER_PARAM_SRCMOD_TYPE modifier, const std::string& e)
{
    switch (modifier) {
    case D3DSPSM_NEG:
        return "(-" + e + ")";
    case D3DSPSM_BIAS:
        return "(" + e + " - 0.5)";
    case D3DSPSM_BIASNEG:
        return "(0.5 - " + e + ")";
    case D3DSPSM_SIGN:
        return "(2.0 * " + e + " - 1.0)";
    case D3DSPSM_SIGNNEG:
        return "(1.0 - 2.0 * " + e + ")";
    case D3DSPSM_COMP:
        return "(1.0 - " + e + ")";
    case D3DSPSM_X2:
        return "(2.0 * " + e + ")";
    case D3DSPSM_X2NEG:
        return "(-2.0 * " + e + ")";
    default:
        return e;
    }
}

// Translates the instructions of one program, vertex or pixel, into GLSL text. The methods that
// build expressions return text; Value and PixelValue may also append whole statements to m_body,
// which is why they are not const. It keeps a reference to the program, which must outlive it.
class Translator {
public:
    Translator(const ShaderProgram& program, DWORD cubeStages, float maxValue)
        : m_program(program),
          m_pixel(IsPixelShaderVersion(program.version)),
          m_ps14(m_pixel && ShaderMinor(program.version) == 4),
          m_cubeStages(cubeStages),
          m_maxValue(maxValue)
    {
        // Gathered before any translation, so that Name can tell defined constants from uniform
        // ones wherever the definition stands in the program.
        for (const ShaderInstruction& instruction : program.instructions) {
            if (instruction.opcode == D3DSIO_DEF) {
                m_definitions[instruction.destination.reg.index] = instruction.values;
            }
        }
    }

    // The instructions as statements of main().
    std::string Body();
    // Constants defined in the text, as GLSL constants.
    std::string Definitions() const;
    // Elements of the constant uniform array that the text reads.
    UINT ConstantCount() const;
    // Input registers read, one bit each.
    DWORD InputsRead() const;

private:
    std::string Name(const ShaderRegister& reg) const;
    std::string Source(const ShaderSource& source, UINT row = 0) const;
    std::string Scalar(const ShaderSource& source) const;
    std::string Value(const ShaderInstruction& instruction);
    std::string VertexValue(const ShaderInstruction& instruction) const;
    std::string PixelValue(const ShaderInstruction& instruction);
    std::string Matrix(const ShaderInstruction& instruction) const;
    // followsTexture is false for an instruction that samples a 2D texture whatever the stage's
    // cube bit says.
    std::string Sample(UINT stage, const std::string& coordinates, bool followsTexture) const;
    std::string Coordinates(const ShaderSource& source) const;
    std::string Write(const ShaderDestination& destination, const std::string& value) const;

    const ShaderProgram& m_program;
    bool m_pixel;
    bool m_ps14;
    DWORD m_cubeStages;
    // Bound of the clamp on pixel results; vertex translation does not read it.
    float m_maxValue;
    // The four components as raw float bits, by constant register.
    std::map<UINT, std::array<DWORD, 4>> m_definitions;
    std::string m_body;
    // Component of "pad" that the next matrix row fills; it returns to 0 when a row samples.
    UINT m_padRow = 0;
};

// The GLSL expression that stands for a register. The names must match what the entry points
// declare, or what GLSL builds in.
std::string Translator::Name(const ShaderRegister& reg) const
{
    switch (reg.type) {
    case D3DSPR_TEMP:
        return Indexed("r", reg.index);
    case D3DSPR_INPUT:
        if (m_pixel) {
            // The vertex half writes its two colours to the built-in varyings, so these arrive
            // interpolated and need no declaration.
            return reg.index == 0 ? "gl_Color" : "gl_SecondaryColor";
        }
        return Indexed("v", reg.index);
    case D3DSPR_CONST:
        // A constant defined in the text hides the uniform of the same index, so values the device
        // sets for that register have no effect.
        if (m_definitions.count(reg.index)) {
            return Indexed(m_pixel ? "pk" : "vk", reg.index);
        }
        // Pixel shaders 1.x see their constants within [-1, 1].
        return m_pixel ? "clamp(pc[" + std::to_string(reg.index) + "], -1.0, 1.0)"
                       : "vc[" + std::to_string(reg.index) + "]";
    case D3DSPR_TEXTURE:
        // Version 1.4 reads a texture register as the interpolated coordinates themselves; in
        // earlier versions it is a variable that the texture instructions write, declared by
        // TranslatePixelShader.
        return m_ps14 ? "gl_TexCoord[" + std::to_string(reg.index) + "]" : Indexed("t", reg.index);
    case D3DSPR_RASTOUT:
        return reg.index == D3DSRO_POSITION ? "oPos" : "oFog";
    case D3DSPR_ATTROUT:
        return Indexed("oD", reg.index);
    default:
        return Indexed("oT", reg.index);
    }
}

// The row picks a later register for matrix operands. The swizzle is applied before the modifier,
// so a negated r0 with swizzle 0 reads "(-r0.xxxx)".
std::string Translator::Source(const ShaderSource& source, UINT row) const
{
    std::string e = Name(ShaderRegister{source.reg.type, source.reg.index + row});
    if (source.swizzle != D3DSP_NOSWIZZLE) {
        e += "." + SwizzleLetters(source.swizzle);
    }
    return Modified(source.modifier, e);
}

// A replicated swizzle such as .y has the same letter in every slot, so the last one serves;
// without a swizzle this reads w.
std::string Translator::Scalar(const ShaderSource& source) const
{
    const char letter = kComponents[(source.swizzle >> (2 * kScalarSlot)) & 3];
    return Modified(source.modifier, Name(source.reg) + "." + letter);
}

std::string Translator::Matrix(const ShaderInstruction& instruction) const
{
    const UINT rows = MatrixRows(instruction.opcode);
    const bool four = MatrixColumns(instruction.opcode) == 4;
    const std::string vector = Source(instruction.sources[0]);
    std::string value = "vec4(";
    for (UINT row = 0; row < 4; ++row) {
        if (row > 0) {
            value += ", ";
        }
        if (row >= rows) {
            value += "0.0";
            continue;
        }
        const std::string matrixRow = Source(instruction.sources[1], row);
        value += four ? "dot(" + vector + ", " + matrixRow + ")" : "dot(" + vector + ".xyz, " + matrixRow + ".xyz)";
    }
    return value + ")";
}

std::string Translator::VertexValue(const ShaderInstruction& instruction) const
{
    const std::vector<ShaderSource>& s = instruction.sources;
    const bool parts = ShaderMajor(m_program.version) == 1;
    switch (instruction.opcode) {
    case D3DSIO_RCP:
        // The vec4 constructor copies the scalar to all four components, so any write mask finds
        // the result.
        return "vec4(1.0 / " + Scalar(s[0]) + ")";
    case D3DSIO_RSQ:
        // inversesqrt is undefined for negative arguments, hence abs; the logarithms and pow below
        // take it for the same reason.
        return "vec4(inversesqrt(abs(" + Scalar(s[0]) + ")))";
    case D3DSIO_MIN:
        return "min(" + Source(s[0]) + ", " + Source(s[1]) + ")";
    case D3DSIO_MAX:
        return "max(" + Source(s[0]) + ", " + Source(s[1]) + ")";
    case D3DSIO_SLT:
        // The comparison works by component, and the conversion from booleans gives 1.0 for true
        // and 0.0 for false.
        return "vec4(lessThan(" + Source(s[0]) + ", " + Source(s[1]) + "))";
    case D3DSIO_SGE:
        return "vec4(greaterThanEqual(" + Source(s[0]) + ", " + Source(s[1]) + "))";
    case D3DSIO_EXP:
        return "vec4(exp2(" + Scalar(s[0]) + "))";
    case D3DSIO_LOG:
        return "vec4(log2(abs(" + Scalar(s[0]) + ")))";
    case D3DSIO_EXPP:
        return parts ? "ExpParts(" + Scalar(s[0]) + ")" : "vec4(exp2(" + Scalar(s[0]) + "))";
    case D3DSIO_LOGP:
        return parts ? "LogParts(" + Scalar(s[0]) + ")" : "vec4(log2(abs(" + Scalar(s[0]) + ")))";
    case D3DSIO_LIT:
        return "Lit(" + Source(s[0]) + ")";
    case D3DSIO_DST:
        return "vec4(1.0, " + Source(s[0]) + ".y * " + Source(s[1]) + ".y, " + Source(s[0]) + ".z, " + Source(s[1]) +
               ".w)";
    case D3DSIO_FRC:
        return "fract(" + Source(s[0]) + ")";
    case D3DSIO_POW:
        return "vec4(pow(abs(" + Scalar(s[0]) + "), " + Scalar(s[1]) + "))";
    case D3DSIO_CRS:
        return "vec4(cross(" + Source(s[0]) + ".xyz, " + Source(s[1]) + ".xyz), 0.0)";
    case D3DSIO_ABS:
        return "abs(" + Source(s[0]) + ")";
    case D3DSIO_NRM:
        // The length comes from xyz alone, but all four components are scaled: (3, 4, 0, 10)
        // becomes (0.6, 0.8, 0, 2).
        return "(" + Source(s[0]) + " * inversesqrt(dot(" + Source(s[0]) + ".xyz, " + Source(s[0]) + ".xyz)))";
    default:
        // Matrix opcodes are recognised by their row count. Anything else, declarations and
        // definitions included, gives an empty string, for which Body writes nothing.
        return MatrixRows(instruction.opcode) ? Matrix(instruction) : std::string();
    }
}

// The function chosen must fit the sampler type declared for the stage, as GLSL refuses
// textureCube on a sampler2D.
std::string Translator::Sample(UINT stage, const std::string& coordinates, bool followsTexture) const
{
    const std::string sampler = Indexed("s", stage);
    if (followsTexture && (m_cubeStages >> stage & 1)) {
        return "textureCube(" + sampler + ", " + coordinates + ".xyz)";
    }
    return "texture2D(" + sampler + ", " + coordinates + ".xy)";
}

// Texture coordinates read by texld and texcrd, divided by z or w as their modifier says.
std::string Translator::Coordinates(const ShaderSource& source) const
{
    // The modifier is taken off so that the plain coordinates can be used both as the dividend and
    // as the divisor.
    ShaderSource plain = source;
    plain.modifier = D3DSPSM_NONE;
    const std::string c = "(" + Source(plain) + ")";
    switch (source.modifier) {
    case D3DSPSM_DZ:
        // Division by z leaves two coordinates and division by w leaves three; the 1.0 values only
        // complete the vec4.
        return "vec4(" + c + ".xy / " + c + ".z, 1.0, 1.0)";
    case D3DSPSM_DW:
        return "vec4(" + c + ".xyz / " + c + ".w, 1.0)";
    default:
        return Source(source);
    }
}

// For texture instructions the destination's register number is also the stage. Instructions that
// only act, or that prepare a later sample, append to m_body and return an empty string.
std::string Translator::PixelValue(const ShaderInstruction& instruction)
{
    const std::vector<ShaderSource>& s = instruction.sources;
    const UINT stage = instruction.destination.reg.index;
    const std::string coordinates = "gl_TexCoord[" + std::to_string(stage) + "]";
    switch (instruction.opcode) {
    case D3DSIO_CND:
        // mix with a weight of 1 returns its second argument, so the second source is taken where
        // the first exceeds 0.5 and the third elsewhere, at exactly 0.5 too.
        return "mix(" + Source(s[2]) + ", " + Source(s[1]) + ", vec4(greaterThan(" + Source(s[0]) + ", vec4(0.5))))";
    case D3DSIO_CMP:
        // Zero counts as passing here: a first source of 0.0 selects the second source.
        return "mix(" + Source(s[2]) + ", " + Source(s[1]) + ", vec4(greaterThanEqual(" + Source(s[0]) +
               ", vec4(0.0))))";
    case D3DSIO_TEXCOORD:
        return m_ps14 ? Coordinates(s[0]) : "vec4(clamp(" + coordinates + ".xyz, 0.0, 1.0), 1.0)";
    case D3DSIO_TEX:
        // In version 1.4 the stage and the coordinates are independent: a load into r2 from t0
        // samples stage 2 at coordinate set 0. Earlier versions use the stage's own set.
        return m_ps14 ? Sample(stage, Coordinates(s[0]), true) : Sample(stage, coordinates, true);
    // With a texture register the test reads the interpolated coordinates, not the variable of
    // that name; otherwise it reads the temporary register. One negative component among x, y and
    // z discards the fragment.
    case D3DSIO_TEXKILL: {
        const std::string killed =
            instruction.destination.reg.type == D3DSPR_TEXTURE ? coordinates : Indexed("r", stage);
        m_body += "    if (any(lessThan(" + killed + ".xyz, vec3(0.0)))) {\n        discard;\n    }\n";
        return std::string();
    }
    case D3DSIO_TEXM3x2PAD:
    case D3DSIO_TEXM3x3PAD:
    case D3DSIO_TEXM3x2TEX:
    case D3DSIO_TEXM3x3TEX: {
        // Each row's dot product of the stage's coordinates with the source gives one component
        // of the coordinates the last row samples with.
        const UINT row = std::min<UINT>(m_padRow, 2);
        m_body +=
            std::string("    pad.") + kComponents[row] + " = dot(" + coordinates + ".xyz, " + Source(s[0]) + ".xyz);\n";
        // A pad row only stores its component. In a three-row sequence two pads fill pad.x and
        // pad.y, and the sampling row adds pad.z before it reads the texture; in a two-row
        // sequence the sampling row fills pad.y.
        if (instruction.opcode == D3DSIO_TEXM3x2PAD || instruction.opcode == D3DSIO_TEXM3x3PAD) {
            ++m_padRow;
            return std::string();
        }
        // Reset so that the next matrix sequence in the program starts at pad.x again.
        m_padRow = 0;
        return Sample(stage, "pad", instruction.opcode == D3DSIO_TEXM3x3TEX);
    }
    default:
        return std::string();
    }
}

// Handles the opcodes that both kinds of shader share and passes the rest on by kind. An empty
// result means that there is no register to write.
std::string Translator::Value(const ShaderInstruction& instruction)
{
    const std::vector<ShaderSource>& s = instruction.sources;
    switch (instruction.opcode) {
    case D3DSIO_MOV:
        return Source(s[0]);
    case D3DSIO_ADD:
        return "(" + Source(s[0]) + " + " + Source(s[1]) + ")";
    case D3DSIO_SUB:
        return "(" + Source(s[0]) + " - " + Source(s[1]) + ")";
    case D3DSIO_MUL:
        return "(" + Source(s[0]) + " * " + Source(s[1]) + ")";
    case D3DSIO_MAD:
        return "(" + Source(s[0]) + " * " + Source(s[1]) + " + " + Source(s[2]) + ")";
    case D3DSIO_DP3:
        return "vec4(dot(" + Source(s[0]) + ".xyz, " + Source(s[1]) + ".xyz))";
    case D3DSIO_DP4:
        return "vec4(dot(" + Source(s[0]) + ", " + Source(s[1]) + "))";
    case D3DSIO_LRP:
        // Direct3D puts the weight first: s0 * s1 + (1 - s0) * s2. mix takes the weight last and
        // the value for weight 0 first, so the order is reversed.
        return "mix(" + Source(s[2]) + ", " + Source(s[1]) + ", " + Source(s[0]) + ")";
    default:
        return m_pixel ? PixelValue(instruction) : VertexValue(instruction);
    }
}

// The mask goes on both sides, so each component lands in its own place: a mask of 0x9 writes
// "r0.xw = q3.xw". A full mask is left out.
std::string Translator::Write(const ShaderDestination& destination, const std::string& value) const
{
    const std::string mask = destination.writeMask == 0xF ? "" : "." + MaskLetters(destination.writeMask);
    return "    " + Name(destination.reg) + mask + " = " + value + mask + ";\n";
}

// Appends to m_body, so it may run only once for a translator: a second call would repeat the text
// and declare its temporaries twice.
std::string Translator::Body()
{
    std::string writes;
    const std::vector<ShaderInstruction>& instructions = m_program.instructions;
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        const ShaderInstruction& instruction = instructions[i];
        const std::string value = Value(instruction);
        if (!value.empty()) {
            // Numbering the temporaries by instruction keeps their names unique, with gaps where
            // an instruction gives no value.
            const std::string q = Indexed("q", static_cast<UINT>(i));
            m_body += "    vec4 " + q + " = " + value + ";\n";
            if (m_pixel) {
                const ShaderDestination& destination = instruction.destination;
                // The order matters: the result is scaled first (a shift of 2 multiplies by 4.0),
                // then saturated if asked, then limited to the pixel range. Saturating before the
                // scale could leave values above 1.
                if (destination.shift != 0) {
                    m_body += "    " + q + " *= " + Literal(std::ldexp(1.0f, destination.shift)) + ";\n";
                }
                if (destination.modifiers & D3DSPDM_SATURATE) {
                    m_body += "    " + q + " = clamp(" + q + ", 0.0, 1.0);\n";
                }
                const std::string range = Literal(m_maxValue);
                m_body += "    " + q + " = clamp(" + q + ", -" + range + ", " + range + ");\n";
            }
            writes += Write(instruction.destination, q);
        }
        // A co-issued pair reads its sources before either writes.
        const bool pairFollows = i + 1 < instructions.size() && instructions[i + 1].coissue;
        // If instruction 3 is co-issued with 2, q2 and q3 are both computed before the two
        // register writes follow. Without a pair, each write goes out straight after its
        // temporary.
        if (!pairFollows) {
            m_body += writes;
            writes.clear();
        }
    }
    return m_body;
}

// These sit outside main() as constants named pk or vk, apart from the uniform array, in register
// order.
std::string Translator::Definitions() const
{
    std::string text;
    for (const auto& [index, bits] : m_definitions) {
        text += "const vec4 " + Indexed(m_pixel ? "pk" : "vk", index) + " = vec4(";
        for (UINT i = 0; i < 4; ++i) {
            const float value = FloatOf(bits[i]);
            // Pixel constants get the same [-1, 1] limit here that Name puts around the uniform
            // ones.
            text += (i ? ", " : "") + Literal(m_pixel ? std::clamp(value, -1.0f, 1.0f) : value);
        }
        text += ");\n";
    }
    return text;
}

// The highest register read from the uniform array plus one, not the number of registers read: a
// shader that reads only c7 needs 8 elements. Defined constants do not count, and 0 means that no
// array is declared.
UINT Translator::ConstantCount() const
{
    UINT count = 0;
    for (const ShaderInstruction& instruction : m_program.instructions) {
        for (UINT slot = 0; slot < instruction.sources.size(); ++slot) {
            const ShaderRegister& reg = instruction.sources[slot].reg;
            // Only the second source of a matrix instruction covers several registers. Four rows
            // from c4 read up to c7 and so give a count of 8; counting c4 alone would leave the
            // array too short.
            const UINT rows = slot == 1 && MatrixRows(instruction.opcode) ? MatrixRows(instruction.opcode) : 1;
            if (reg.type != D3DSPR_CONST) {
                continue;
            }
            for (UINT row = 0; row < rows; ++row) {
                if (!m_definitions.count(reg.index + row)) {
                    count = std::max(count, reg.index + row + 1);
                }
            }
        }
    }
    return count;
}

// Walks the sources as ConstantCount does, matrix rows included; two rows from v1 set bits 1 and
// 2.
DWORD Translator::InputsRead() const
{
    DWORD read = 0;
    for (const ShaderInstruction& instruction : m_program.instructions) {
        for (UINT slot = 0; slot < instruction.sources.size(); ++slot) {
            const ShaderRegister& reg = instruction.sources[slot].reg;
            const UINT rows = slot == 1 && MatrixRows(instruction.opcode) ? MatrixRows(instruction.opcode) : 1;
            for (UINT row = 0; row < rows && reg.type == D3DSPR_INPUT; ++row) {
                read |= 1u << (reg.index + row);
            }
        }
    }
    return read;
}

std::string Locals(const char* name, UINT count, const char* value)
{
    std::string text;
    for (UINT i = 0; i < count; ++i) {
        text += "    vec4 " + Indexed(name, i) + " = " + value + ";\n";
    }
    return text;
}

// The share of the shader's colour that stays, 1 meaning no fog; the caller clamps it. For linear
// fog gl_Fog.scale is 1 / (end - start), so from 10 to 20 a coordinate of 15 gives 5 * 0.1 = 0.5.
// In the default case the vertex half has already supplied the factor.
std::string FogFactor(GlFogKind fog)
{
    switch (fog) {
    case GlFogKind::Linear:
        return "(gl_Fog.end - gl_FogFragCoord) * gl_Fog.scale";
    case GlFogKind::Exp:
        return "exp(-gl_Fog.density * gl_FogFragCoord)";
    case GlFogKind::Exp2:
        return "exp(-(gl_Fog.density * gl_FogFragCoord) * (gl_Fog.density * gl_FogFragCoord))";
    default:
        return "gl_FogFragCoord";
    }
}

}  // namespace

GlVertexTranslation TranslateVertexShader(const ShaderProgram& program, GlFogKind fog)
{
    // The cube stages and the range matter to pixel shaders only, so they are given as zeros.
    Translator translator(program, 0, 0.0f);
    GlVertexTranslation translation;
    translation.constantCount = translator.ConstantCount();
    std::string& text = translation.source;
    text = "#version 120\nuniform mat4 clipConversion;\n";
    // GLSL allows no array of size zero, so the uniform is declared only when something reads it.
    if (translation.constantCount > 0) {
        text += "uniform vec4 vc[" + std::to_string(translation.constantCount) + "];\n";
    }
    DWORD declared = 0;
    for (const ShaderInstruction& instruction : program.instructions) {
        if (instruction.opcode == D3DSIO_DCL) {
            const UINT reg = instruction.destination.reg.index;
            declared |= 1u << reg;
            // Recorded together with the attribute so that the caller can match register numbers,
            // and with them the names v0 to v15, to vertex elements.
            translation.inputs.push_back(GlShaderInput{reg, instruction.usage, instruction.usageIndex});
            text += "attribute vec4 " + Indexed("v", reg) + ";\n";
        }
    }
    text += translator.Definitions();
    text += kVertexHelpers;
    text += "void main()\n{\n";
    // An input read without a declaration reads what a missing vertex element gives.
    const DWORD undeclared = translator.InputsRead() & ~declared;
    // These become locals of main() under the attribute's name, so the translated instructions
    // need not know the difference.
    for (UINT reg = 0; reg < kInputRegisters; ++reg) {
        if (undeclared >> reg & 1) {
            text += "    vec4 " + Indexed("v", reg) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
        }
    }
    // GLSL leaves uninitialised variables undefined, so every register starts with a value, even
    // one that the shader reads or outputs without writing.
    text += Locals("r", ShaderRegisterCount(program.version, D3DSPR_TEMP), "vec4(0.0)");
    // Outputs that the shader leaves alone keep these defaults: a fog factor of 1 (no fog), white
    // for the first colour and black for the second.
    text += "    vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n    vec4 oFog = vec4(1.0);\n";
    text += "    vec4 oD0 = vec4(1.0);\n    vec4 oD1 = vec4(0.0);\n";
    text += Locals("oT", kTexCoordOutputs, "vec4(0.0, 0.0, 0.0, 1.0)");
    text += translator.Body();
    // Applied once, to the finished position, so the shader's own arithmetic stays in Direct3D's
    // clip space.
    text += "    gl_Position = clipConversion * oPos;\n";
    // Clamped at the vertex, before interpolation; clamping in the fragment instead would change
    // the gradient between vertices.
    text += "    gl_FrontColor = clamp(oD0, 0.0, 1.0);\n";
    text += "    gl_FrontSecondaryColor = clamp(oD1, 0.0, 1.0);\n";
    for (UINT i = 0; i < kTexCoordOutputs; ++i) {
        text += "    gl_TexCoord[" + std::to_string(i) + "] = " + Indexed("oT", i) + ";\n";
    }
    // The pixel half expects a finished factor for this kind and a distance for the others. The
    // distance is the shader's own w, taken before the clip conversion.
    if (fog == GlFogKind::Factor) {
        text += "    gl_FogFragCoord = clamp(oFog.x, 0.0, 1.0);\n";
    } else if (fog != GlFogKind::None) {
        text += "    gl_FogFragCoord = oPos.w;\n";
    }
    text += "}\n";
    return translation;
}

GlPixelTranslation TranslatePixelShader(const ShaderProgram& program, DWORD cubeStages, GlFogKind fog, float maxValue)
{
    // Stages that must sample 2D lose their cube bit here, so that the sampler declarations and
    // the calls made by the translator work from one mask.
    const DWORD cube = cubeStages & StagesFollowingTheirTexture(program);
    Translator translator(program, cube, maxValue);
    GlPixelTranslation translation;
    translation.constantCount = translator.ConstantCount();
    std::string& text = translation.source;
    text = "#version 120\n";
    if (translation.constantCount > 0) {
        text += "uniform vec4 pc[" + std::to_string(translation.constantCount) + "];\n";
    }
    // Only stages that an instruction samples get a sampler, so a cube bit on another stage has no
    // effect on the text.
    const DWORD sampled = SampledStages(program);
    for (UINT stage = 0; stage < kStages; ++stage) {
        if (sampled >> stage & 1) {
            text += std::string("uniform ") + (cube >> stage & 1 ? "samplerCube " : "sampler2D ") +
                    Indexed("s", stage) + ";\n";
        }
    }
    text += translator.Definitions();
    text += "void main()\n{\n";
    text += Locals("r", ShaderRegisterCount(program.version, D3DSPR_TEMP), "vec4(0.0)");
    // Version 1.4 reads gl_TexCoord directly and has no such variables.
    if (ShaderMinor(program.version) < 4) {
        text += Locals("t", ShaderRegisterCount(program.version, D3DSPR_TEXTURE), "vec4(0.0)");
    }
    text += "    vec3 pad = vec3(0.0);\n";
    text += translator.Body();
    // Pixel shaders 1.x leave their result in r0; it is limited to [0, 1] before the fog is mixed
    // in.
    text += "    vec4 colour = clamp(r0, 0.0, 1.0);\n";
    if (fog != GlFogKind::None) {
        // A factor of 0.25 keeps a quarter of the shader's colour and takes three quarters of the
        // fog colour. Alpha is left alone, so fog does not alter blending or alpha tests.
        text += "    float fog = clamp(" + FogFactor(fog) + ", 0.0, 1.0);\n";
        text += "    colour.rgb = mix(gl_Fog.color.rgb, colour.rgb, fog);\n";
    }
    text += "    gl_FragColor = colour;\n}\n";
    return translation;
}

DWORD SampledStages(const ShaderProgram& program)
{
    DWORD stages = 0;
    for (const ShaderInstruction& instruction : program.instructions) {
        const int stage = SampledStage(program.version, instruction);
        // A negative stage marks an instruction that samples nothing, and must not reach the
        // shift.
        if (stage >= 0) {
            stages |= 1u << stage;
        }
    }
    return stages;
}

// Drops the stages sampled by the two-row matrix instruction, which yields only two coordinates.
// If stages 0 and 2 are sampled (0x5) and stage 2 is the target of such an instruction, 0x1
// remains.
DWORD StagesFollowingTheirTexture(const ShaderProgram& program)
{
    DWORD stages = SampledStages(program);
    for (const ShaderInstruction& instruction : program.instructions) {
        if (instruction.opcode == D3DSIO_TEXM3x2TEX) {
            stages &= ~(1u << instruction.destination.reg.index);
        }
    }
    return stages;
}

}  // namespace d3d9
