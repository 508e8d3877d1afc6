#pragma once

#include "platform/d3d9/d3d9_shader_format.h"

#include <array>
#include <string>
#include <vector>

namespace d3d9 {

// A shader as the layer reads it: what the assembler builds from text, what the token encoder
// writes and the token decoder gives back, and what a back end runs. Only the shaders this layer
// can run are representable: vertex shaders 1.1, 2.0 and 2.x (2.1) without flow control, address
// register or predicates; pixel shaders 1.1 to 1.4. Both the assembler and the decoder hold a
// shader to the rules below, so whatever either accepts is a shader every back end can run.

struct ShaderRegister {
    D3DSHADER_PARAM_REGISTER_TYPE type = D3DSPR_TEMP;
    UINT index = 0;

    bool operator==(const ShaderRegister& other) const { return type == other.type && index == other.index; }
};

struct ShaderDestination {
    ShaderRegister reg;
    DWORD writeMask = 0xF;  // bit 0 x to bit 3 w
    DWORD modifiers = 0;    // D3DSPDM_SATURATE
    int shift = 0;          // the result times 2 to this power, -3 to 3

    bool operator==(const ShaderDestination& other) const
    {
        return reg == other.reg && writeMask == other.writeMask && modifiers == other.modifiers && shift == other.shift;
    }
};

struct ShaderSource {
    ShaderRegister reg;
    DWORD swizzle = D3DSP_NOSWIZZLE;  // two bits per component, x in the lowest
    D3DSHADER_PARAM_SRCMOD_TYPE modifier = D3DSPSM_NONE;

    bool operator==(const ShaderSource& other) const
    {
        return reg == other.reg && swizzle == other.swizzle && modifier == other.modifier;
    }
};

struct ShaderInstruction {
    DWORD opcode = D3DSIO_NOP;
    bool coissue = false;
    bool hasDestination = false;
    ShaderDestination destination;
    std::vector<ShaderSource> sources;
    std::array<DWORD, 4> values{};  // def: the four floats' bits
    DWORD usage = 0;                // dcl
    DWORD usageIndex = 0;           // dcl

    bool operator==(const ShaderInstruction& other) const
    {
        return opcode == other.opcode && coissue == other.coissue && hasDestination == other.hasDestination &&
               destination == other.destination && sources == other.sources && values == other.values &&
               usage == other.usage && usageIndex == other.usageIndex;
    }
};

struct ShaderProgram {
    DWORD version = 0;  // the version token
    std::vector<ShaderInstruction> instructions;

    bool operator==(const ShaderProgram& other) const
    {
        return version == other.version && instructions == other.instructions;
    }
};

constexpr DWORD kVertexShaderKind = 0xFFFE;
constexpr DWORD kPixelShaderKind = 0xFFFF;

inline bool IsPixelShaderVersion(DWORD version)
{
    return version >> 16 == kPixelShaderKind;
}
inline UINT ShaderMajor(DWORD version)
{
    return (version >> 8) & 0xFF;
}
inline UINT ShaderMinor(DWORD version)
{
    return version & 0xFF;
}

// True for the versions above.
bool IsRunnableShaderVersion(DWORD version);

// An instruction's shape in one version: its text name, whether it has a destination and how many
// sources follow. Texture instructions differ between pixel shaders 1.1-1.3 and 1.4 ("tex" and
// "texld" are one opcode).
struct ShaderOperation {
    const char* name;
    DWORD opcode;
    bool destination;
    UINT sources;
};

// Null when the version has no such instruction.
const ShaderOperation* FindShaderOperation(DWORD version, const std::string& name);
const ShaderOperation* FindShaderOperation(DWORD version, DWORD opcode);

// Rows a matrix instruction reads from its second source (0 for the others), and the components of
// each row it uses.
UINT MatrixRows(DWORD opcode);
UINT MatrixColumns(DWORD opcode);

// The registers of a type the version has (0 when it has none).
UINT ShaderRegisterCount(DWORD version, D3DSHADER_PARAM_REGISTER_TYPE type);

// Null when the instruction may stand at the end of the program so far; else why not. Checks
// registers (type, number and whether the instruction may read or write them), modifiers, masks,
// declarations, co-issue and phase.
const char* ShaderInstructionFault(DWORD version, const std::vector<ShaderInstruction>& before,
                                   const ShaderInstruction& instruction);

// Which stage's sampler a pixel-shader instruction samples, or -1 when it samples none.
int SampledStage(DWORD version, const ShaderInstruction& instruction);

}  // namespace d3d9
