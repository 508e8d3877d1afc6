#pragma once

#include "platform/d3d9/d3d9_types.h"

// The platform's shader token format: a version token, instructions, the end token. Values are the
// platform's own; token tables in the program's data are written in them.
//
// An instruction token holds the opcode in bits 0-15, from version 2.0 on the number of tokens
// that follow it in bits 24-27, and the co-issue flag in bit 30. Parameter tokens have bit 31 set:
// the register number in bits 0-10, the register type split over bits 28-30 (low three bits) and
// 11-12 (high two), and then
// - a destination: the write mask in bits 16-19, result modifiers in 20-23, a signed shift in 24-27;
// - a source: the swizzle in bits 16-23 (two bits per component, x first), a modifier in 24-27.
// A declaration carries one more token before its destination: usage in bits 0-4, usage index in
// bits 16-19, bit 31 set. A definition carries four float tokens after its destination. A comment
// token (0xFFFE) holds in bits 16-30 the number of tokens it skips.

constexpr DWORD D3DSIO_NOP = 0;
constexpr DWORD D3DSIO_MOV = 1;
constexpr DWORD D3DSIO_ADD = 2;
constexpr DWORD D3DSIO_SUB = 3;
constexpr DWORD D3DSIO_MAD = 4;
constexpr DWORD D3DSIO_MUL = 5;
constexpr DWORD D3DSIO_RCP = 6;
constexpr DWORD D3DSIO_RSQ = 7;
constexpr DWORD D3DSIO_DP3 = 8;
constexpr DWORD D3DSIO_DP4 = 9;
constexpr DWORD D3DSIO_MIN = 10;
constexpr DWORD D3DSIO_MAX = 11;
constexpr DWORD D3DSIO_SLT = 12;
constexpr DWORD D3DSIO_SGE = 13;
constexpr DWORD D3DSIO_EXP = 14;
constexpr DWORD D3DSIO_LOG = 15;
constexpr DWORD D3DSIO_LIT = 16;
constexpr DWORD D3DSIO_DST = 17;
constexpr DWORD D3DSIO_LRP = 18;
constexpr DWORD D3DSIO_FRC = 19;
constexpr DWORD D3DSIO_M4x4 = 20;
constexpr DWORD D3DSIO_M4x3 = 21;
constexpr DWORD D3DSIO_M3x4 = 22;
constexpr DWORD D3DSIO_M3x3 = 23;
constexpr DWORD D3DSIO_M3x2 = 24;
constexpr DWORD D3DSIO_DCL = 31;
constexpr DWORD D3DSIO_POW = 32;
constexpr DWORD D3DSIO_CRS = 33;
constexpr DWORD D3DSIO_ABS = 35;
constexpr DWORD D3DSIO_NRM = 36;
constexpr DWORD D3DSIO_TEXCOORD = 64;
constexpr DWORD D3DSIO_TEXKILL = 65;
constexpr DWORD D3DSIO_TEX = 66;
constexpr DWORD D3DSIO_TEXM3x2PAD = 71;
constexpr DWORD D3DSIO_TEXM3x2TEX = 72;
constexpr DWORD D3DSIO_TEXM3x3PAD = 73;
constexpr DWORD D3DSIO_TEXM3x3TEX = 74;
constexpr DWORD D3DSIO_EXPP = 78;
constexpr DWORD D3DSIO_LOGP = 79;
constexpr DWORD D3DSIO_CND = 80;
constexpr DWORD D3DSIO_DEF = 81;
constexpr DWORD D3DSIO_CMP = 88;
constexpr DWORD D3DSIO_PHASE = 0xFFFD;
constexpr DWORD D3DSIO_COMMENT = 0xFFFE;
constexpr DWORD D3DSIO_END = 0xFFFF;

constexpr DWORD D3DSI_OPCODE_MASK = 0x0000FFFF;
constexpr DWORD D3DSI_INSTLENGTH_SHIFT = 24;
constexpr DWORD D3DSI_INSTLENGTH_MASK = 0x0F000000;
constexpr DWORD D3DSI_COISSUE = 0x40000000;
constexpr DWORD D3DSI_COMMENTSIZE_SHIFT = 16;
constexpr DWORD D3DSI_COMMENTSIZE_MASK = 0x7FFF0000;

constexpr DWORD D3DSP_REGNUM_MASK = 0x000007FF;
constexpr DWORD D3DSP_REGTYPE_SHIFT = 28;
constexpr DWORD D3DSP_REGTYPE_SHIFT2 = 8;
constexpr DWORD D3DSP_REGTYPE_MASK = 0x70000000;
constexpr DWORD D3DSP_REGTYPE_MASK2 = 0x00001800;
constexpr DWORD D3DSHADER_ADDRESSMODE_MASK = 0x00002000;
constexpr DWORD D3DSP_WRITEMASK_SHIFT = 16;
constexpr DWORD D3DSP_DSTMOD_SHIFT = 20;
constexpr DWORD D3DSP_DSTSHIFT_SHIFT = 24;
constexpr DWORD D3DSP_SWIZZLE_SHIFT = 16;
constexpr DWORD D3DSP_SRCMOD_SHIFT = 24;
constexpr DWORD D3DSP_PARAMETER = 0x80000000;

constexpr DWORD D3DSP_DCL_USAGE_MASK = 0x0000001F;
constexpr DWORD D3DSP_DCL_USAGEINDEX_SHIFT = 16;
constexpr DWORD D3DSP_DCL_USAGEINDEX_MASK = 0x000F0000;

// The identity swizzle (x, y, z, w), in the eight bits of its field.
constexpr DWORD D3DSP_NOSWIZZLE = 0xE4;

using D3DSHADER_PARAM_REGISTER_TYPE = DWORD;
constexpr D3DSHADER_PARAM_REGISTER_TYPE D3DSPR_TEMP = 0;
constexpr D3DSHADER_PARAM_REGISTER_TYPE D3DSPR_INPUT = 1;
constexpr D3DSHADER_PARAM_REGISTER_TYPE D3DSPR_CONST = 2;
// Pixel shaders' texture registers t#.
constexpr D3DSHADER_PARAM_REGISTER_TYPE D3DSPR_TEXTURE = 3;
// oPos (0) and oFog (1).
constexpr D3DSHADER_PARAM_REGISTER_TYPE D3DSPR_RASTOUT = 4;
// oD0 and oD1.
constexpr D3DSHADER_PARAM_REGISTER_TYPE D3DSPR_ATTROUT = 5;
// oT0 to oT7.
constexpr D3DSHADER_PARAM_REGISTER_TYPE D3DSPR_TEXCRDOUT = 6;

constexpr UINT D3DSRO_POSITION = 0;
constexpr UINT D3DSRO_FOG = 1;

constexpr DWORD D3DSPDM_SATURATE = 0x1;

using D3DSHADER_PARAM_SRCMOD_TYPE = DWORD;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_NONE = 0;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_NEG = 1;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_BIAS = 2;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_BIASNEG = 3;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_SIGN = 4;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_SIGNNEG = 5;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_COMP = 6;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_X2 = 7;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_X2NEG = 8;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_DZ = 9;
constexpr D3DSHADER_PARAM_SRCMOD_TYPE D3DSPSM_DW = 10;
