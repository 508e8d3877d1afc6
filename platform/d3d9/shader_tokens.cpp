/*
 * Converts shader programs to Direct3D 9 token streams and back. Encoding packs each instruction's
 * fields into tokens without checking them, while decoding walks the stream with a TokenReader,
 * unpacks one instruction at a time and holds it to ShaderInstructionFault before adding it to the
 * program. Both directions share one order of tokens: instruction, declaration usage, destination,
 * sources, then the values of a def. A change to that order or to a bit field must be made on both
 * sides, or a program no longer survives the round trip.
 */
#include "platform/d3d9/shader_tokens.h"

namespace d3d9 {

namespace {

// Bits of an instruction token this layer never sets: opcode-specific controls, predication and
// two reserved bits.
constexpr DWORD kUnusedInstructionBits = 0x30FF0000 | D3DSP_PARAMETER;
// Relative addressing and two reserved bits of a parameter token.
constexpr DWORD kUnusedParameterBits = D3DSHADER_ADDRESSMODE_MASK | 0x0000C000;
// Everything outside the usage, its index and the parameter mark must be zero.
constexpr DWORD kUnusedDeclarationBits = ~(D3DSP_DCL_USAGE_MASK | D3DSP_DCL_USAGEINDEX_MASK | D3DSP_PARAMETER);
constexpr UINT kDefinitionValues = 4;

// The register type is split: its low three bits go to the type field at the top of the token, the
// next two to bits 11 and 12. Type 10 becomes 2 in the first and 1 in the second. An index too
// large for its field is cut, not reported.
DWORD RegisterBits(const ShaderRegister& reg)
{
    return D3DSP_PARAMETER | (reg.type & 7) << D3DSP_REGTYPE_SHIFT | (reg.type >> 3 & 3) << 11 |
           (reg.index & D3DSP_REGNUM_MASK);
}

ShaderRegister RegisterOf(DWORD token)
{
    ShaderRegister reg;
    // The second shift leaves the upper two bits at their place in the type: bit 11 moves down by
    // 8 to bit 3, so 2 and 8 join to type 10 again.
    reg.type =
        (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT | (token & D3DSP_REGTYPE_MASK2) >> D3DSP_REGTYPE_SHIFT2;
    reg.index = token & D3DSP_REGNUM_MASK;
    return reg;
}

// A negative shift is stored as the low four bits of its two's complement: -1 becomes 0xF and -3
// becomes 0xD.
DWORD DestinationToken(const ShaderDestination& destination)
{
    return RegisterBits(destination.reg) | (destination.writeMask & 0xF) << D3DSP_WRITEMASK_SHIFT |
           (destination.modifiers & 0xF) << D3DSP_DSTMOD_SHIFT |
           (static_cast<DWORD>(destination.shift) & 0xF) << D3DSP_DSTSHIFT_SHIFT;
}

ShaderDestination DestinationOf(DWORD token)
{
    ShaderDestination destination;
    destination.reg = RegisterOf(token);
    destination.writeMask = token >> D3DSP_WRITEMASK_SHIFT & 0xF;
    destination.modifiers = token >> D3DSP_DSTMOD_SHIFT & 0xF;
    // A four-bit two's-complement number.
    const int shift = static_cast<int>(token >> D3DSP_DSTSHIFT_SHIFT & 0xF);
    // Stored values 8 to 15 are the negative ones: 0xF gives 15 - 16 = -1. Values out of a
    // version's range are left for ShaderInstructionFault to refuse.
    destination.shift = shift >= 8 ? shift - 16 : shift;
    return destination;
}

DWORD SourceToken(const ShaderSource& source)
{
    return RegisterBits(source.reg) | (source.swizzle & 0xFF) << D3DSP_SWIZZLE_SHIFT |
           (source.modifier & 0xF) << D3DSP_SRCMOD_SHIFT;
}

ShaderSource SourceOf(DWORD token)
{
    ShaderSource source;
    source.reg = RegisterOf(token);
    source.swizzle = token >> D3DSP_SWIZZLE_SHIFT & 0xFF;
    source.modifier = token >> D3DSP_SRCMOD_SHIFT & 0xF;
    return source;
}

// Tokens that follow an instruction token of this shape.
UINT ParameterCount(const ShaderOperation& operation)
{
    // mad has 1 + 3 = 4 parameters, dcl 1 + 1 for its usage token = 2, def 1 + 4 values = 5.
    UINT count = (operation.destination ? 1 : 0) + operation.sources;
    if (operation.opcode == D3DSIO_DCL) {
        ++count;
    }
    if (operation.opcode == D3DSIO_DEF) {
        count += kDefinitionValues;
    }
    return count;
}

// The top bit tells parameter tokens from instruction tokens. Unused bits are refused because the
// program has no field for them and they would be lost silently.
bool IsParameter(DWORD token, DWORD unusedBits)
{
    return (token & D3DSP_PARAMETER) && !(token & unusedBits);
}

// A cursor over the caller's tokens, which must outlive it. m_position never passes m_available
// and moves on only after a whole instruction or comment is accepted, so at a failure it names the
// token where the faulty item starts.
class TokenReader {
public:
    TokenReader(const DWORD* tokens, std::size_t available, std::string* reason)
        : m_tokens(tokens), m_available(available), m_reason(reason)
    {
    }

    bool Read(ShaderProgram* program);
    std::size_t Used() const { return m_position; }

private:
    bool Fail(const std::string& why)
    {
        if (m_reason) {
            *m_reason = "token " + std::to_string(m_position) + ": " + why;
        }
        return false;
    }
    // The subtraction cannot wrap because the position stays within the available tokens; adding
    // `count` to the position instead could overflow.
    bool Has(std::size_t count) const { return count <= m_available - m_position; }
    bool ReadInstruction(DWORD token, ShaderProgram* program);

    const DWORD* m_tokens;
    std::size_t m_available;
    std::string* m_reason;
    std::size_t m_position = 0;
};

// The program is filled as reading goes on, so after a failure it may hold the version and the
// instructions before the fault. Use it only when this returns true.
bool TokenReader::Read(ShaderProgram* program)
{
    if (!m_tokens || !Has(1)) {
        return Fail("no version token");
    }
    program->version = m_tokens[m_position];
    program->instructions.clear();
    if (!IsRunnableShaderVersion(program->version)) {
        return Fail("unknown shader version");
    }
    ++m_position;
    while (Has(1)) {
        const DWORD token = m_tokens[m_position];
        if (token == D3DSIO_END) {
            ++m_position;
            return true;
        }
        // Comments must be recognised before ReadInstruction, as their length occupies bits that
        // an instruction may not set. A length of 3 moves the position by 4, the comment token
        // included.
        if ((token & D3DSI_OPCODE_MASK) == D3DSIO_COMMENT && !(token & D3DSP_PARAMETER)) {
            const std::size_t skipped = (token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT;
            if (!Has(1 + skipped)) {
                return Fail("comment runs past the tokens");
            }
            m_position += 1 + skipped;
            continue;
        }
        if (!ReadInstruction(token, program)) {
            return false;
        }
    }
    return Fail("no end token");
}

bool TokenReader::ReadInstruction(DWORD token, ShaderProgram* program)
{
    if (token & kUnusedInstructionBits) {
        return Fail("not an instruction token");
    }
    const DWORD version = program->version;
    const ShaderOperation* operation = FindShaderOperation(version, token & D3DSI_OPCODE_MASK);
    if (!operation) {
        return Fail("no such instruction in this version");
    }
    const UINT parameters = ParameterCount(*operation);
    const DWORD length = (token & D3DSI_INSTLENGTH_MASK) >> D3DSI_INSTLENGTH_SHIFT;
    // Before version 2.0 the length field has to be zero; from then on it counts the parameters
    // without the instruction token.
    if (length != (ShaderMajor(version) >= 2 ? parameters : 0)) {
        return Fail("instruction length disagrees with the instruction");
    }
    // This one bound covers every read through `next` below, which never takes more than
    // `parameters` tokens.
    if (!Has(1 + parameters)) {
        return Fail("instruction runs past the tokens");
    }
    const DWORD* next = m_tokens + m_position + 1;
    ShaderInstruction instruction;
    instruction.opcode = operation->opcode;
    instruction.coissue = (token & D3DSI_COISSUE) != 0;
    instruction.hasDestination = operation->destination;
    if (operation->opcode == D3DSIO_DCL) {
        if (!IsParameter(*next, kUnusedDeclarationBits)) {
            return Fail("bad declaration token");
        }
        instruction.usage = *next & D3DSP_DCL_USAGE_MASK;
        instruction.usageIndex = (*next & D3DSP_DCL_USAGEINDEX_MASK) >> D3DSP_DCL_USAGEINDEX_SHIFT;
        ++next;
    }
    if (operation->destination) {
        if (!IsParameter(*next, kUnusedParameterBits)) {
            return Fail("bad destination token");
        }
        instruction.destination = DestinationOf(*next++);
    }
    for (UINT i = 0; i < operation->sources; ++i) {
        if (!IsParameter(*next, kUnusedParameterBits)) {
            return Fail("bad source token");
        }
        instruction.sources.push_back(SourceOf(*next++));
    }
    // The values are raw float bits, so the parameter test does not apply: -1.0 has the top bit
    // set and 1.0 does not.
    if (operation->opcode == D3DSIO_DEF) {
        for (DWORD& value : instruction.values) {
            value = *next++;
        }
    }
    // Bit fields can hold numbers no version allows, such as usage 15, so the decoded instruction
    // still needs the common rules. It is checked against the program before it is added.
    if (const char* fault = ShaderInstructionFault(version, program->instructions, instruction)) {
        return Fail(fault);
    }
    program->instructions.push_back(std::move(instruction));
    m_position += 1 + parameters;
    return true;
}

}  // namespace

// Expects a program that ShaderInstructionFault accepts: fields are masked to their width, so a
// value out of range would turn into another one.
std::vector<DWORD> EncodeShaderTokens(const ShaderProgram& program)
{
    std::vector<DWORD> tokens{program.version};
    const bool lengths = ShaderMajor(program.version) >= 2;
    for (const ShaderInstruction& instruction : program.instructions) {
        // An index and not a pointer, because the pushes below may move the vector's storage.
        const std::size_t at = tokens.size();
        tokens.push_back(instruction.opcode | (instruction.coissue ? D3DSI_COISSUE : 0));
        if (instruction.opcode == D3DSIO_DCL) {
            tokens.push_back(D3DSP_PARAMETER | (instruction.usage & D3DSP_DCL_USAGE_MASK) |
                             (instruction.usageIndex << D3DSP_DCL_USAGEINDEX_SHIFT & D3DSP_DCL_USAGEINDEX_MASK));
        }
        if (instruction.hasDestination) {
            tokens.push_back(DestinationToken(instruction.destination));
        }
        for (const ShaderSource& source : instruction.sources) {
            tokens.push_back(SourceToken(source));
        }
        if (instruction.opcode == D3DSIO_DEF) {
            tokens.insert(tokens.end(), instruction.values.begin(), instruction.values.end());
        }
        if (lengths) {
            // The length is known only once the parameters are written: a mad makes 5 tokens and
            // gets length 4.
            tokens[at] |= static_cast<DWORD>(tokens.size() - at - 1) << D3DSI_INSTLENGTH_SHIFT;
        }
    }
    tokens.push_back(D3DSIO_END);
    return tokens;
}

// `used` is written on failure too and then gives the position of the fault, so it must not be
// null; `reason` may be.
bool DecodeShaderTokens(const DWORD* tokens, std::size_t available, ShaderProgram* program, std::size_t* used,
                        std::string* reason)
{
    TokenReader reader(tokens, available, reason);
    const bool read = reader.Read(program);
    *used = reader.Used();
    return read;
}

}  // namespace d3d9
