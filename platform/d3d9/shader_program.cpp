/*
 * Decides which instructions a shader version has and whether one may follow those already in the
 * program. A version token is reduced to one model bit and each table row holds a mask of models,
 * so a lookup is a scan with a bit test. ShaderInstructionFault looks the opcode up, then checks
 * operand counts, destination, sources, declaration, co-issue and phase in that order, and the
 * later checks lean on the earlier ones. The first fault ends the checks and comes back as a
 * constant string. No state is kept here: the instructions before are passed in by the caller.
 */
#include "platform/d3d9/shader_program.h"

#include "platform/d3d9/d3d9_caps.h"

#include <algorithm>

namespace d3d9 {

namespace {

// The instruction sets: vertex shaders 1.1, vertex shaders 2.0 and 2.x, pixel shaders 1.1, 1.2 and
// 1.3, pixel shaders 1.4.
constexpr DWORD kVs1 = 1;
constexpr DWORD kVs2 = 2;
constexpr DWORD kPs11 = 4;
// Stands for 1.2 and 1.3 alike, since ModelOf gives both versions this bit.
constexpr DWORD kPs12 = 8;
constexpr DWORD kPs14 = 16;
constexpr DWORD kVs = kVs1 | kVs2;
// A mask for table rows shared by 1.1 to 1.3. ModelOf returns single bits, so compare its result
// with & and not with ==.
constexpr DWORD kPs13 = kPs11 | kPs12;
constexpr DWORD kPs = kPs13 | kPs14;
constexpr DWORD kAll = kVs | kPs;

// Both limits are inclusive: usages 0 to 13 and usage indices 0 to 15 pass.
constexpr UINT kMostDeclarationUsage = 13;
constexpr UINT kMostUsageIndex = 15;

// `models` is a mask of the model bits above; the row exists for a version when its bit is in the
// mask.
struct OperationRow {
    ShaderOperation operation;
    DWORD models;
};

// One opcode may have two rows when its name and shape change between versions: D3DSIO_TEX is
// "tex" without a source up to 1.3 and "texld" with one source in 1.4. The masks of such rows must
// not overlap, because the lookup by opcode returns the first row that fits. texkill, dcl and def
// count their register as a destination, and the extra tokens of dcl and def are not counted as
// sources.
constexpr OperationRow kOperations[] = {
    {{"nop", D3DSIO_NOP, false, 0}, kAll},
    {{"mov", D3DSIO_MOV, true, 1}, kAll},
    {{"add", D3DSIO_ADD, true, 2}, kAll},
    {{"sub", D3DSIO_SUB, true, 2}, kAll},
    {{"mad", D3DSIO_MAD, true, 3}, kAll},
    {{"mul", D3DSIO_MUL, true, 2}, kAll},
    {{"rcp", D3DSIO_RCP, true, 1}, kVs},
    {{"rsq", D3DSIO_RSQ, true, 1}, kVs},
    {{"dp3", D3DSIO_DP3, true, 2}, kAll},
    {{"dp4", D3DSIO_DP4, true, 2}, kVs | kPs12 | kPs14},
    {{"min", D3DSIO_MIN, true, 2}, kVs},
    {{"max", D3DSIO_MAX, true, 2}, kVs},
    {{"slt", D3DSIO_SLT, true, 2}, kVs},
    {{"sge", D3DSIO_SGE, true, 2}, kVs},
    {{"exp", D3DSIO_EXP, true, 1}, kVs},
    {{"log", D3DSIO_LOG, true, 1}, kVs},
    {{"lit", D3DSIO_LIT, true, 1}, kVs},
    {{"dst", D3DSIO_DST, true, 2}, kVs},
    {{"lrp", D3DSIO_LRP, true, 3}, kVs2 | kPs},
    {{"frc", D3DSIO_FRC, true, 1}, kVs},
    {{"m4x4", D3DSIO_M4x4, true, 2}, kVs},
    {{"m4x3", D3DSIO_M4x3, true, 2}, kVs},
    {{"m3x4", D3DSIO_M3x4, true, 2}, kVs},
    {{"m3x3", D3DSIO_M3x3, true, 2}, kVs},
    {{"m3x2", D3DSIO_M3x2, true, 2}, kVs},
    {{"dcl", D3DSIO_DCL, true, 0}, kVs},
    {{"pow", D3DSIO_POW, true, 2}, kVs2},
    {{"crs", D3DSIO_CRS, true, 2}, kVs2},
    {{"abs", D3DSIO_ABS, true, 1}, kVs2},
    {{"nrm", D3DSIO_NRM, true, 1}, kVs2},
    {{"texcoord", D3DSIO_TEXCOORD, true, 0}, kPs13},
    {{"texcrd", D3DSIO_TEXCOORD, true, 1}, kPs14},
    {{"texkill", D3DSIO_TEXKILL, true, 0}, kPs},
    {{"tex", D3DSIO_TEX, true, 0}, kPs13},
    {{"texld", D3DSIO_TEX, true, 1}, kPs14},
    {{"texm3x2pad", D3DSIO_TEXM3x2PAD, true, 1}, kPs13},
    {{"texm3x2tex", D3DSIO_TEXM3x2TEX, true, 1}, kPs13},
    {{"texm3x3pad", D3DSIO_TEXM3x3PAD, true, 1}, kPs13},
    {{"texm3x3tex", D3DSIO_TEXM3x3TEX, true, 1}, kPs13},
    {{"expp", D3DSIO_EXPP, true, 1}, kVs},
    {{"logp", D3DSIO_LOGP, true, 1}, kVs},
    {{"cnd", D3DSIO_CND, true, 3}, kPs},
    {{"def", D3DSIO_DEF, true, 0}, kAll},
    {{"cmp", D3DSIO_CMP, true, 3}, kPs12 | kPs14},
    {{"phase", D3DSIO_PHASE, false, 0}, kPs14},
};

// Returns 0 for an unknown version. No row mask has a bit in common with 0, so every lookup then
// fails without a separate version check.
DWORD ModelOf(DWORD version)
{
    switch (version) {
    case D3DVS_VERSION(1, 1):
        return kVs1;
    case D3DVS_VERSION(2, 0):
    case D3DVS_VERSION(2, 1):
        return kVs2;
    case D3DPS_VERSION(1, 1):
        return kPs11;
    case D3DPS_VERSION(1, 2):
    case D3DPS_VERSION(1, 3):
        return kPs12;
    case D3DPS_VERSION(1, 4):
        return kPs14;
    default:
        return 0;
    }
}

// A new texture opcode in the table must be added here too, or it would pass as arithmetic and
// escape the texture destination rule.
bool IsTextureInstruction(DWORD opcode)
{
    switch (opcode) {
    case D3DSIO_TEXCOORD:
    case D3DSIO_TEXKILL:
    case D3DSIO_TEX:
    case D3DSIO_TEXM3x2PAD:
    case D3DSIO_TEXM3x2TEX:
    case D3DSIO_TEXM3x3PAD:
    case D3DSIO_TEXM3x3TEX:
        return true;
    default:
        return false;
    }
}

// The instructions that may be co-issued. It works by exclusion, so an opcode added to the table
// counts as arithmetic until it is named here.
bool IsArithmetic(DWORD opcode)
{
    return !IsTextureInstruction(opcode) && opcode != D3DSIO_DEF && opcode != D3DSIO_DCL && opcode != D3DSIO_PHASE &&
           opcode != D3DSIO_NOP;
}

// Relies on the four matrix texture opcodes being consecutive numbers in Direct3D 9.
bool IsTexturePad(DWORD opcode)
{
    return opcode >= D3DSIO_TEXM3x2PAD && opcode <= D3DSIO_TEXM3x3TEX;
}

// Tests the register and the `extraRows` registers after it. Comparing with what is left, instead
// of adding to the index, cannot overflow. With 256 constants and 3 extra rows, c252 passes (3 <
// 4) and c253 fails (3 < 3). A type the version lacks has count 0 and fails at the first
// comparison.
bool InRange(DWORD version, const ShaderRegister& reg, UINT extraRows = 0)
{
    const UINT count = ShaderRegisterCount(version, reg.type);
    return reg.index < count && extraRows < count - reg.index;
}

// Registers ordinary instructions may write.
bool Writable(DWORD version, D3DSHADER_PARAM_REGISTER_TYPE type)
{
    if (!IsPixelShaderVersion(version)) {
        return type == D3DSPR_TEMP || type == D3DSPR_RASTOUT || type == D3DSPR_ATTROUT || type == D3DSPR_TEXCRDOUT;
    }
    // Texture registers hold results up to 1.3; in 1.4 they are only coordinates to read.
    return type == D3DSPR_TEMP || (type == D3DSPR_TEXTURE && ShaderMinor(version) < 4);
}

// Direct3D 9 gives the texture register and the vertex shader's address register the same type
// number, so this type must be judged by the kind of shader.
bool Readable(DWORD version, D3DSHADER_PARAM_REGISTER_TYPE type)
{
    if (type == D3DSPR_TEXTURE) {
        return IsPixelShaderVersion(version);
    }
    return type == D3DSPR_TEMP || type == D3DSPR_INPUT || type == D3DSPR_CONST;
}

// Plain negation is open to every version; the other modifiers belong to pixel shaders, some of
// them to 1.4 alone.
bool ModifierAllowed(DWORD version, DWORD opcode, D3DSHADER_PARAM_SRCMOD_TYPE modifier)
{
    if (modifier == D3DSPSM_NONE || modifier == D3DSPSM_NEG) {
        return true;
    }
    if (!IsPixelShaderVersion(version)) {
        return false;
    }
    const bool ps14 = ShaderMinor(version) == 4;
    switch (modifier) {
    case D3DSPSM_BIAS:
    case D3DSPSM_BIASNEG:
    case D3DSPSM_SIGN:
    case D3DSPSM_SIGNNEG:
    case D3DSPSM_COMP:
        return true;
    case D3DSPSM_X2:
    case D3DSPSM_X2NEG:
        return ps14;
    // The divide modifiers work on coordinates, so they are tied to the two opcodes that 1.4 calls
    // texld and texcrd.
    case D3DSPSM_DZ:
    case D3DSPSM_DW:
        return ps14 && (opcode == D3DSIO_TEX || opcode == D3DSIO_TEXCOORD);
    default:
        return false;
    }
}

// Returns null when the destination is fine. The caller has already matched the instruction with
// its table row, so `destination` is known to be in use.
const char* DestinationFault(DWORD version, const ShaderInstruction& instruction)
{
    const ShaderDestination& destination = instruction.destination;
    const DWORD type = destination.reg.type;
    if (!InRange(version, destination.reg)) {
        return "no such destination register";
    }
    // An empty mask would write nothing, and bits above the fourth have no component.
    if (destination.writeMask == 0 || destination.writeMask > 0xF) {
        return "bad write mask";
    }
    const bool pixel = IsPixelShaderVersion(version);
    const bool ps14 = pixel && ShaderMinor(version) == 4;
    if (!pixel && (destination.modifiers != 0 || destination.shift != 0)) {
        return "vertex shaders have no result modifiers";
    }
    if (destination.modifiers & ~D3DSPDM_SATURATE) {
        return "unknown result modifier";
    }
    // The shift is a power of two: 1.1 to 1.3 allow a half up to times 4 (-1 to 2), 1.4 an eighth
    // up to times 8 (-3 to 3).
    if (destination.shift < (ps14 ? -3 : -1) || destination.shift > (ps14 ? 3 : 2)) {
        return "bad result shift";
    }
    // These three return before the Writable test because it would refuse them: constants and
    // input registers are not writable to ordinary instructions, and texkill reads the register it
    // holds in the destination's place.
    switch (instruction.opcode) {
    case D3DSIO_DEF:
        return type == D3DSPR_CONST ? nullptr : "def writes a constant register";
    case D3DSIO_DCL:
        return type == D3DSPR_INPUT ? nullptr : "dcl names an input register";
    case D3DSIO_TEXKILL:
        return type == D3DSPR_TEXTURE || (ps14 && type == D3DSPR_TEMP) ? nullptr : "texkill reads no such register";
    default:
        break;
    }
    // A texture instruction's result goes to a texture register up to 1.3 and to a temporary in
    // 1.4.
    if (IsTextureInstruction(instruction.opcode) && type != (ps14 ? D3DSPR_TEMP : D3DSPR_TEXTURE)) {
        return "texture instruction writes the wrong register";
    }
    return Writable(version, type) ? nullptr : "register cannot be written";
}

// `slot` must be below the number of sources, which the operand count check ensures. Slot 1 of a
// matrix instruction stands for several consecutive registers.
const char* SourceFault(DWORD version, const ShaderInstruction& instruction, UINT slot)
{
    const ShaderSource& source = instruction.sources[slot];
    const DWORD type = source.reg.type;
    // Registers read beyond the named one: m4x4 with c4 as its second source reads c4 to c7, so
    // this is 3.
    const UINT rows = slot == 1 && MatrixRows(instruction.opcode) ? MatrixRows(instruction.opcode) - 1 : 0;
    if (!InRange(version, source.reg, rows) || !Readable(version, type)) {
        return "no such source register";
    }
    // Four selectors of two bits fill exactly one byte.
    if (source.swizzle > 0xFF) {
        return "bad swizzle";
    }
    if (!ModifierAllowed(version, instruction.opcode, source.modifier)) {
        return "source modifier not allowed";
    }
    if (!IsPixelShaderVersion(version)) {
        return nullptr;
    }
    const bool ps14 = ShaderMinor(version) == 4;
    const bool textureRead = instruction.opcode == D3DSIO_TEX || instruction.opcode == D3DSIO_TEXCOORD;
    // 1.4 arithmetic has to fetch coordinates into a temporary first.
    if (ps14 && type == D3DSPR_TEXTURE && !textureRead) {
        return "texture coordinates are read only by texld and texcrd";
    }
    if (ps14 && instruction.opcode == D3DSIO_TEXCOORD && type != D3DSPR_TEXTURE) {
        return "texcrd reads texture coordinates";
    }
    // The source must be a texture register with a lower number than the destination: t2 may read
    // t0 or t1, but not itself.
    if (IsTexturePad(instruction.opcode) &&
        (type != D3DSPR_TEXTURE || source.reg.index >= instruction.destination.reg.index)) {
        return "matrix texture instruction reads an earlier texture register";
    }
    return nullptr;
}

// Keeps each input register and each pair of usage and index to one declaration, so a lookup in
// either direction has a single answer. "dcl_texcoord0 v1" after "dcl_texcoord0 v0" fails on the
// usage, "dcl_normal v0" on the register.
const char* DeclarationFault(const std::vector<ShaderInstruction>& before, const ShaderInstruction& instruction)
{
    if (instruction.usage > kMostDeclarationUsage || instruction.usageIndex > kMostUsageIndex) {
        return "unknown declaration usage";
    }
    // Registers can be compared by number alone because DestinationFault has already held every
    // dcl to an input register.
    for (const ShaderInstruction& earlier : before) {
        if (earlier.opcode != D3DSIO_DCL) {
            continue;
        }
        if (earlier.destination.reg.index == instruction.destination.reg.index) {
            return "input register declared twice";
        }
        if (earlier.usage == instruction.usage && earlier.usageIndex == instruction.usageIndex) {
            return "usage declared twice";
        }
    }
    return nullptr;
}

const char* CoissueFault(DWORD version, const std::vector<ShaderInstruction>& before,
                         const ShaderInstruction& instruction)
{
    if (!IsPixelShaderVersion(version)) {
        return "co-issue in a vertex shader";
    }
    // A previous instruction that is itself co-issued already completes a pair, so a third one is
    // refused. The empty test must come first, since back() on an empty vector is undefined.
    if (before.empty() || before.back().coissue || !IsArithmetic(before.back().opcode) ||
        !IsArithmetic(instruction.opcode)) {
        return "co-issue pairs two arithmetic instructions";
    }
    return nullptr;
}

}  // namespace

bool IsRunnableShaderVersion(DWORD version)
{
    return ModelOf(version) != 0;
}

// Matches the exact spelling of the table, which is lower case. The pointer refers to a static
// table and stays valid.
const ShaderOperation* FindShaderOperation(DWORD version, const std::string& name)
{
    const DWORD model = ModelOf(version);
    for (const OperationRow& row : kOperations) {
        if ((row.models & model) && name == row.operation.name) {
            return &row.operation;
        }
    }
    return nullptr;
}

// The version matters even with the opcode known, since it picks the row with the right name and
// source count.
const ShaderOperation* FindShaderOperation(DWORD version, DWORD opcode)
{
    const DWORD model = ModelOf(version);
    for (const OperationRow& row : kOperations) {
        if ((row.models & model) && opcode == row.operation.opcode) {
            return &row.operation;
        }
    }
    return nullptr;
}

// The second digit of the name is the row count: m3x4 reads 4 rows, m4x3 reads 3.
UINT MatrixRows(DWORD opcode)
{
    switch (opcode) {
    case D3DSIO_M4x4:
    case D3DSIO_M3x4:
        return 4;
    case D3DSIO_M4x3:
    case D3DSIO_M3x3:
        return 3;
    case D3DSIO_M3x2:
        return 2;
    default:
        return 0;
    }
}

// Answers 3 for opcodes that are not matrix instructions too, so ask MatrixRows first whether the
// opcode is one.
UINT MatrixColumns(DWORD opcode)
{
    return opcode == D3DSIO_M4x4 || opcode == D3DSIO_M4x3 ? 4 : 3;
}

// This is also the test of whether a type exists in a version, since InRange refuses every index
// when the count is 0.
UINT ShaderRegisterCount(DWORD version, D3DSHADER_PARAM_REGISTER_TYPE type)
{
    const DWORD model = ModelOf(version);
    if (model & kVs) {
        switch (type) {
        case D3DSPR_TEMP:
            // Both 2.0 and 2.x share one model bit, so the full version is needed here to tell 12
            // temporaries from 32.
            return version == D3DVS_VERSION(2, 1) ? 32 : 12;
        case D3DSPR_INPUT:
            return 16;
        case D3DSPR_CONST:
            return 256;
        case D3DSPR_RASTOUT:
        case D3DSPR_ATTROUT:
            return 2;
        case D3DSPR_TEXCRDOUT:
            return 8;
        default:
            return 0;
        }
    }
    if (model & kPs) {
        const bool ps14 = model == kPs14;
        switch (type) {
        case D3DSPR_TEMP:
            return ps14 ? 6 : 2;
        case D3DSPR_TEXTURE:
            return ps14 ? 6 : 4;
        case D3DSPR_INPUT:
            return 2;
        case D3DSPR_CONST:
            return 8;
        default:
            return 0;
        }
    }
    return 0;
}

// Expects `before` to hold instructions that passed this same check in order; the declaration,
// co-issue and phase rules look back at them.
const char* ShaderInstructionFault(DWORD version, const std::vector<ShaderInstruction>& before,
                                   const ShaderInstruction& instruction)
{
    const ShaderOperation* operation = FindShaderOperation(version, instruction.opcode);
    if (!operation) {
        return "no such instruction in this version";
    }
    // This has to precede the operand checks: they read the destination and index the sources on
    // the strength of the table's counts.
    if (operation->destination != instruction.hasDestination || operation->sources != instruction.sources.size()) {
        return "wrong number of operands";
    }
    if (instruction.hasDestination) {
        if (const char* fault = DestinationFault(version, instruction)) {
            return fault;
        }
    }
    for (UINT slot = 0; slot < instruction.sources.size(); ++slot) {
        if (const char* fault = SourceFault(version, instruction, slot)) {
            return fault;
        }
    }
    if (instruction.opcode == D3DSIO_DCL) {
        if (const char* fault = DeclarationFault(before, instruction)) {
            return fault;
        }
    }
    if (instruction.coissue) {
        if (const char* fault = CoissueFault(version, before, instruction)) {
            return fault;
        }
    }
    // Phase may appear once, as it splits the shader into two parts.
    if (instruction.opcode == D3DSIO_PHASE && std::any_of(before.begin(), before.end(), [](const ShaderInstruction& i) {
            return i.opcode == D3DSIO_PHASE;
        })) {
        return "a second phase";
    }
    return nullptr;
}

// The stage is the destination's number, not the source's: in 1.4 "texld r3, t0" samples stage 3.
// The instruction should have passed ShaderInstructionFault.
int SampledStage(DWORD version, const ShaderInstruction& instruction)
{
    if (!IsPixelShaderVersion(version)) {
        return -1;
    }
    switch (instruction.opcode) {
    case D3DSIO_TEX:
    case D3DSIO_TEXM3x2TEX:
    case D3DSIO_TEXM3x3TEX:
        return static_cast<int>(instruction.destination.reg.index);
    default:
        return -1;
    }
}

}  // namespace d3d9
