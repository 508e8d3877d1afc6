/*
 * Translates D3D9 shader assembly text into a ShaderProgram. The text is first split into
 * comment-free lines, then each line is cut into tokens, and the Assembler takes the first line
 * with tokens as the version and every later one as an instruction. OperandParser walks the tokens
 * after the instruction's name. Work stops at the first fault: the parsing helpers return a bare
 * reason, and the Assembler puts the line number in front of it.
 */
#include "platform/d3d9/shader_assembler.h"

#include "platform/d3d9/d3d9_caps.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

namespace d3d9 {

namespace {

// Register numbers the token format holds.
constexpr long kMostRegisterNumber = D3DSP_REGNUM_MASK;

enum class TokenKind {
    Word,
    Number,
    Symbol
};

struct Token {
    TokenKind kind;
    std::string text;  // words in lower case
};

// The number counts from 1 in the original text, so an error still points at the right line after
// comments are removed.
struct Line {
    UINT number;
    std::string text;
};

// Names are compared whole and in lower case. The version chosen here decides which instructions
// and registers the later lines may use.
const std::pair<const char*, DWORD> kVersions[] = {
    {"vs_1_1", D3DVS_VERSION(1, 1)}, {"vs_2_0", D3DVS_VERSION(2, 0)}, {"vs_2_x", D3DVS_VERSION(2, 1)},
    {"ps_1_1", D3DPS_VERSION(1, 1)}, {"ps_1_2", D3DPS_VERSION(1, 2)}, {"ps_1_3", D3DPS_VERSION(1, 3)},
    {"ps_1_4", D3DPS_VERSION(1, 4)},
};

// The position in this array is stored as the usage value, so the order must match D3DDECLUSAGE:
// position is 0, texcoord is 5, color is 10.
const char* const kUsages[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
                               "binormal", "tessfactor",  "positiont",    "color",  "fog",   "depth",    "sample"};

// The number is the power of two of the scale: x4 is 2 for times 4, d8 is -3 for divided by 8.
const std::pair<const char*, int> kShifts[] = {{"x2", 1}, {"x4", 2}, {"x8", 3}, {"d2", -1}, {"d4", -2}, {"d8", -3}};

bool IsWordStart(char c)
{
    // The character functions are undefined for negative values, which a plain char can hold,
    // hence the cast here and in the helpers below.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsWordPart(char c)
{
    // Digits and underscores belong to words, so "vs_1_1", "r0_bx2" and "dcl_texcoord1" each
    // arrive as one token and are taken apart later.
    return IsWordStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// Splits the text into lines with the comments removed. False, with the line, at a character no
// shader text holds or at a comment left open.
bool SplitLines(const char* text, std::size_t length, std::vector<Line>* lines, UINT* faultLine)
{
    UINT number = 1;
    std::string current;
    bool block = false;
    UINT blockStart = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const char next = i + 1 < length ? text[i + 1] : '\0';
        // Newlines are handled before the comment state, so a block comment spanning several lines
        // still advances the count and yields a line for each.
        if (c == '\n') {
            lines->push_back(Line{number, std::move(current)});
            current.clear();
            ++number;
            continue;
        }
        if (block) {
            if (c == '*' && next == '/') {
                block = false;
                ++i;
            }
            continue;
        }
        if (c == '/' && next == '*') {
            block = true;
            blockStart = number;
            current += ' ';
            ++i;
            continue;
        }
        // Stops just before the newline, which the next pass then handles as the end of the line.
        if (c == ';' || (c == '/' && next == '/')) {
            while (i + 1 < length && text[i + 1] != '\n') {
                ++i;
            }
            continue;
        }
        // Comment contents have been skipped by now, so they may hold any byte. Carriage returns
        // and tabs count as spaces and pass; Tokenize drops them.
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80 ||
            (std::iscntrl(static_cast<unsigned char>(c)) && !std::isspace(static_cast<unsigned char>(c)))) {
            *faultLine = number;
            return false;
        }
        current += c;
    }
    // Reports the line where the comment was opened, as the end of the text would say little about
    // the cause.
    if (block) {
        *faultLine = blockStart;
        return false;
    }
    // The text after the last newline has no newline of its own to push it. Empty text therefore
    // still gives one empty line.
    lines->push_back(Line{number, std::move(current)});
    return true;
}

// Cuts one line into words, numbers and single-character symbols. Returns false at a character
// that starts none of them, such as "/" or "(".
bool Tokenize(const std::string& text, std::vector<Token>* tokens)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (IsWordStart(c)) {
            const std::size_t start = i;
            while (i < text.size() && IsWordPart(text[i])) {
                ++i;
            }
            tokens->push_back(Token{TokenKind::Word, Lower(text.substr(start, i - start))});
        } else if (IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
            const std::size_t start = i;
            // The scan is loose on purpose of token shape only: "1.2.3" becomes one number token,
            // and the code that converts it refuses it.
            while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) {
                ++i;
            }
            // The exponent's sign is taken into the number, so "1e-3" is one token rather than a
            // number, a minus and another number.
            if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
                ++i;
                if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
                    ++i;
                }
                while (i < text.size() && IsDigit(text[i])) {
                    ++i;
                }
            }
            tokens->push_back(Token{TokenKind::Number, text.substr(start, i - start)});
        } else if (std::strchr(",.[]+-", c)) {
            tokens->push_back(Token{TokenKind::Symbol, std::string(1, c)});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// Component letters: x, y, z, w or r, g, b, a; -1 for another letter.
int Component(char letter)
{
    switch (letter) {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

// "r0_bx2" -> "r0" and the parts after each underscore.
std::vector<std::string> SplitUnderscores(const std::string& word)
{
    // The result holds at least one part, so callers may use front() unchecked. Empty parts are
    // kept: "_bx2" gives "" and "bx2".
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = word.find('_', start);
        parts.push_back(word.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// The operands of one line after the instruction's name.
class OperandParser {
public:
    // The parser keeps a reference to the token list, so the list must outlive it. The position is
    // that of the first token after the instruction's name.
    OperandParser(const std::vector<Token>& tokens, std::size_t position, DWORD version)
        : m_tokens(tokens), m_position(position), m_version(version)
    {
    }

    const char* Fault() const { return m_fault; }
    bool AtEnd() const { return m_position == m_tokens.size(); }

    bool Comma() { return Expect(","); }
    bool Destination(ShaderDestination* destination);
    bool Source(ShaderSource* source);
    bool Float(DWORD* bits);

private:
    // Returns false so that a caller can record the reason and leave in one statement. The pointer
    // is kept without a copy, so reasons must be string literals.
    bool Fail(const char* why)
    {
        m_fault = why;
        return false;
    }
    // Looks without advancing. The kind is compared as well as the text, and the end of the line
    // simply gives false.
    bool Peek(const char* symbol) const
    {
        return m_position < m_tokens.size() && m_tokens[m_position].kind == TokenKind::Symbol &&
               m_tokens[m_position].text == symbol;
    }
    bool Expect(const char* symbol)
    {
        if (!Peek(symbol)) {
            return Fail(std::strcmp(symbol, ",") == 0 ? "expected a comma" : "unexpected text");
        }
        ++m_position;
        return true;
    }
    bool Register(ShaderRegister* reg, std::vector<std::string>* modifiers);
    bool IndexExpression(UINT* index);
    bool SourceModifier(const std::vector<std::string>& modifiers, bool negate, bool complement,
                        D3DSHADER_PARAM_SRCMOD_TYPE* modifier);

    const std::vector<Token>& m_tokens;
    std::size_t m_position;
    DWORD m_version;
    const char* m_fault = nullptr;
};

bool RegisterNumber(const std::string& digits, UINT* number)
{
    // The limit of 4 digits keeps stoul from overflowing, and the digit test refuses number tokens
    // such as "1.5". The mask sets the final limit of 2047, so "2048" still fails below.
    if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
        return false;
    }
    *number = static_cast<UINT>(std::stoul(digits));
    return *number <= kMostRegisterNumber;
}

// Reads one register word into a type and index, handing back the parts after each underscore for
// the caller to judge. The word may be followed by a bracketed index, which is consumed here too.
bool OperandParser::Register(ShaderRegister* reg, std::vector<std::string>* modifiers)
{
    if (AtEnd() || m_tokens[m_position].kind != TokenKind::Word) {
        return Fail("expected a register");
    }
    std::vector<std::string> parts = SplitUnderscores(m_tokens[m_position++].text);
    const std::string name = parts.front();
    modifiers->assign(parts.begin() + 1, parts.end());
    if (name.empty()) {
        return Fail("expected a register");
    }
    const bool pixel = IsPixelShaderVersion(m_version);
    std::string digits;
    // These two names carry no number of their own; the index says which rasterizer output is
    // meant.
    if (name == "opos" || name == "ofog") {
        reg->type = D3DSPR_RASTOUT;
        reg->index = name == "opos" ? D3DSRO_POSITION : D3DSRO_FOG;
        return true;
    }
    // Tokens are already in lower case, so "oD1" arrives as "od1" and leaves "1" as its digits.
    if (name.compare(0, 2, "od") == 0 || name.compare(0, 2, "ot") == 0) {
        reg->type = name[1] == 'd' ? D3DSPR_ATTROUT : D3DSPR_TEXCRDOUT;
        digits = name.substr(2);
    } else {
        switch (name[0]) {
        case 'r':
            reg->type = D3DSPR_TEMP;
            break;
        case 'v':
            reg->type = D3DSPR_INPUT;
            break;
        case 'c':
            reg->type = D3DSPR_CONST;
            break;
        case 't':
            reg->type = D3DSPR_TEXTURE;
            break;
        default:
            return Fail("unknown register");
        }
        digits = name.substr(1);
    }
    // The output register types are numbered from D3DSPR_RASTOUT upward among the types chosen
    // above, so one comparison refuses them all for pixel shaders. The "t" registers exist for
    // pixel shaders alone.
    if ((reg->type == D3DSPR_TEXTURE && !pixel) || (reg->type >= D3DSPR_RASTOUT && pixel)) {
        return Fail("unknown register");
    }
    // Brackets are accepted only straight after a bare "c". In "c1[2]" the register ends at "c1"
    // and the bracket is left over as unexpected text.
    if (reg->type == D3DSPR_CONST && digits.empty() && modifiers->empty() && Peek("[")) {
        return IndexExpression(&reg->index);
    }
    return RegisterNumber(digits, &reg->index) ? true : Fail("bad register number");
}

// "[1 + 5]": whole numbers joined by "+" and "-".
bool OperandParser::IndexExpression(UINT* index)
{
    // The caller has already seen the bracket, so this only steps over it.
    Expect("[");
    long total = 0;
    bool negative = false;
    while (true) {
        if (AtEnd() || m_tokens[m_position].kind != TokenKind::Number) {
            return Fail("expected a number in the register index");
        }
        UINT term = 0;
        if (!RegisterNumber(m_tokens[m_position++].text, &term)) {
            return Fail("bad register index");
        }
        // The sum may dip below zero on the way: "[1 - 2 + 3]" runs 1, -1, 2 and is accepted.
        // Checking the range after each term keeps a long expression from overflowing.
        total += negative ? -static_cast<long>(term) : static_cast<long>(term);
        if (total < -kMostRegisterNumber || total > kMostRegisterNumber) {
            return Fail("bad register index");
        }
        if (Peek("+") || Peek("-")) {
            negative = m_tokens[m_position++].text == "-";
            continue;
        }
        if (!Expect("]")) {
            // Replaces the general reason that Expect has just recorded with a more exact one.
            return Fail("expected ] after the register index");
        }
        break;
    }
    // A negative sum would wrap to a huge index in the unsigned cast.
    if (total < 0) {
        return Fail("bad register index");
    }
    *index = static_cast<UINT>(total);
    return true;
}

bool OperandParser::Destination(ShaderDestination* destination)
{
    std::vector<std::string> modifiers;
    if (!Register(&destination->reg, &modifiers)) {
        return false;
    }
    // A destination such as "r0_sat" is refused, since saturation and scaling are written on the
    // instruction's name, as in "add_sat".
    if (!modifiers.empty()) {
        return Fail("modifiers belong to the instruction");
    }
    // Without a written mask all four components are written.
    destination->writeMask = 0xF;
    if (!Peek(".")) {
        return true;
    }
    ++m_position;
    if (AtEnd() || m_tokens[m_position].kind != TokenKind::Word) {
        return Fail("expected a write mask");
    }
    const std::string& letters = m_tokens[m_position++].text;
    DWORD mask = 0;
    int last = -1;
    for (char letter : letters) {
        const int component = Component(letter);
        // Letters must come in rising order without repeats: "xz" gives 1 | 4 = 5, while "zx" and
        // "xx" are refused. An unknown letter is -1, which is never above last, so the same test
        // catches it before the shift.
        if (component <= last) {
            return Fail("bad write mask");
        }
        mask |= 1u << component;
        last = component;
    }
    destination->writeMask = mask;
    return true;
}

// Folds the leading "-" or "1-" and the suffix into the single modifier value a source can hold.
// Combinations without a value of their own, such as a negated "dz", are refused.
bool OperandParser::SourceModifier(const std::vector<std::string>& modifiers, bool negate, bool complement,
                                   D3DSHADER_PARAM_SRCMOD_TYPE* modifier)
{
    if (modifiers.size() > 1) {
        return Fail("more than one source modifier");
    }
    const std::string suffix = modifiers.empty() ? "" : modifiers.front();
    // Checked before the suffixes because "1-" combines with none of them: "1-r0" passes,
    // "1-r0_bx2" does not.
    if (complement) {
        *modifier = D3DSPSM_COMP;
        return suffix.empty() ? true : Fail("1- takes no other modifier");
    }
    if (suffix.empty()) {
        *modifier = negate ? D3DSPSM_NEG : D3DSPSM_NONE;
    } else if (suffix == "bias") {
        *modifier = negate ? D3DSPSM_BIASNEG : D3DSPSM_BIAS;
    } else if (suffix == "bx2") {
        *modifier = negate ? D3DSPSM_SIGNNEG : D3DSPSM_SIGN;
    } else if (suffix == "x2") {
        *modifier = negate ? D3DSPSM_X2NEG : D3DSPSM_X2;
    } else if ((suffix == "dz" || suffix == "db") && !negate) {
        *modifier = D3DSPSM_DZ;
    } else if ((suffix == "dw" || suffix == "da") && !negate) {
        *modifier = D3DSPSM_DW;
    } else {
        return Fail("unknown source modifier");
    }
    return true;
}

// Reads a sign, a register, an optional suffix and an optional swizzle, in that order. Suffixes
// found in different places collect in one list, so "r0_bx2.a_bias" fails as having two modifiers.
bool OperandParser::Source(ShaderSource* source)
{
    bool negate = false;
    bool complement = false;
    if (Peek("-")) {
        negate = true;
        ++m_position;
    } else if (m_position + 1 < m_tokens.size() && m_tokens[m_position].kind == TokenKind::Number &&
               m_tokens[m_position].text == "1" && m_tokens[m_position + 1].text == "-") {
        // The tokenizer splits "1-r0" into "1", "-" and "r0", so both leading tokens are stepped
        // over. Only the exact text "1" counts; "1.0-r0" falls through and fails as a register.
        complement = true;
        m_position += 2;
    }
    std::vector<std::string> modifiers;
    if (!Register(&source->reg, &modifiers)) {
        return false;
    }
    // A modifier may also follow the register's bracketed number or the swizzle ("c[2]_bx2", "r0.a_bx2").
    if (m_position < m_tokens.size() && m_tokens[m_position].kind == TokenKind::Word &&
        m_tokens[m_position].text[0] == '_') {
        // The word starts with an underscore, so its first part is empty and is skipped.
        const std::vector<std::string> parts = SplitUnderscores(m_tokens[m_position++].text);
        modifiers.insert(modifiers.end(), parts.begin() + 1, parts.end());
    }
    source->swizzle = D3DSP_NOSWIZZLE;
    if (Peek(".")) {
        ++m_position;
        if (AtEnd() || m_tokens[m_position].kind != TokenKind::Word) {
            return Fail("expected a swizzle");
        }
        // In "r0.a_bx2" the token after the dot is "a_bx2": the first part is the swizzle, the
        // rest are modifiers.
        const std::vector<std::string> parts = SplitUnderscores(m_tokens[m_position++].text);
        modifiers.insert(modifiers.end(), parts.begin() + 1, parts.end());
        const std::string& letters = parts.front();
        if (letters.empty() || letters.size() > 4) {
            return Fail("bad swizzle");
        }
        DWORD swizzle = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // The last letter fills the remaining places, two bits each from the lowest up. "xy"
            // acts as x, y, y, y and gives 0 + 4 + 16 + 64 = 0x54; a lone "a" gives 0xFF.
            const int component = Component(letters[std::min(i, letters.size() - 1)]);
            if (component < 0) {
                return Fail("bad swizzle");
            }
            swizzle |= static_cast<DWORD>(component) << (2 * i);
        }
        source->swizzle = swizzle;
    }
    return SourceModifier(modifiers, negate, complement, &source->modifier);
}

bool OperandParser::Float(DWORD* bits)
{
    bool negative = false;
    // The sign is a token of its own and from_chars accepts no leading plus, so it is read here
    // and applied after the conversion.
    if (Peek("-") || Peek("+")) {
        negative = m_tokens[m_position++].text == "-";
    }
    if (AtEnd() || m_tokens[m_position].kind != TokenKind::Number) {
        return Fail("expected a number");
    }
    const std::string& text = m_tokens[m_position++].text;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole token must convert. "1.2.3" stops after "1.2" and "1e" after "1", and both are
    // refused, as is a value out of range for a float.
    if (error != std::errc() || end != text.data() + text.size()) {
        return Fail("bad number");
    }
    value = negative ? -value : value;
    // The program stores the float's bit pattern, so 1.0 is kept as 0x3F800000 rather than
    // converted to an integer.
    std::memcpy(bits, &value, sizeof value);
    return true;
}

// Builds one program from lines given in order. The first line with tokens must set the version,
// since the later steps look it up in the program; Finish is called after the last line. The
// program belongs to the caller and must outlive this object.
class Assembler {
public:
    explicit Assembler(ShaderProgram* program) : m_program(program) {}

    bool AddLine(const Line& line);
    bool Finish();
    const std::string& Error() const { return m_error; }

private:
    bool Fail(UINT line, const std::string& why)
    {
        m_error = "line " + std::to_string(line) + ": " + why;
        return false;
    }
    bool Version(UINT line, const std::vector<Token>& tokens);
    const char* Name(const std::string& word, ShaderInstruction* instruction, const ShaderOperation** operation);
    const char* Operands(OperandParser* parser, const ShaderOperation& operation, ShaderInstruction* instruction);

    ShaderProgram* m_program;
    bool m_versionSeen = false;
    std::string m_error;
};

bool Assembler::Version(UINT line, const std::vector<Token>& tokens)
{
    for (const auto& [name, version] : kVersions) {
        // The version must stand alone on its line; further tokens make it unknown.
        if (tokens.size() == 1 && tokens.front().kind == TokenKind::Word && tokens.front().text == name) {
            m_program->version = version;
            m_versionSeen = true;
            return true;
        }
    }
    return Fail(line, "unknown shader version");
}

// The instruction's name with its result modifiers or its declaration usage.
const char* Assembler::Name(const std::string& word, ShaderInstruction* instruction, const ShaderOperation** operation)
{
    // "mul_x2_sat" splits into the operation "mul" and the modifiers "x2" and "sat". Like
    // Operands, this returns null on success and a reason otherwise.
    const std::vector<std::string> parts = SplitUnderscores(word);
    *operation = FindShaderOperation(m_program->version, parts.front());
    if (!*operation) {
        return "no such instruction in this version";
    }
    instruction->opcode = (*operation)->opcode;
    instruction->hasDestination = (*operation)->destination;
    if (instruction->opcode == D3DSIO_DCL) {
        if (parts.size() != 2) {
            return "dcl needs a usage";
        }
        const std::string& usage = parts[1];
        // "dcl_texcoord1" gives usage "texcoord" and index 1. Without digits the search returns
        // npos, the whole text is the name and the index stays 0.
        const std::size_t digits = usage.find_first_of("0123456789");
        const std::string usageName = usage.substr(0, digits);
        const auto found = std::find(std::begin(kUsages), std::end(kUsages), usageName);
        UINT index = 0;
        if (found == std::end(kUsages) ||
            (digits != std::string::npos && !RegisterNumber(usage.substr(digits), &index))) {
            return "unknown declaration usage";
        }
        instruction->usage = static_cast<DWORD>(found - std::begin(kUsages));
        instruction->usageIndex = index;
        return nullptr;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "sat") {
            instruction->destination.modifiers |= D3DSPDM_SATURATE;
            continue;
        }
        const auto shift = std::find_if(std::begin(kShifts), std::end(kShifts),
                                        [&](const auto& entry) { return parts[i] == entry.first; });
        // A shift of 0 means none has been given yet, so a second one, as in "mul_x2_x4", is
        // refused. The order of a shift and "sat" does not matter.
        if (shift == std::end(kShifts) || instruction->destination.shift != 0) {
            return "unknown instruction modifier";
        }
        instruction->destination.shift = shift->second;
    }
    return nullptr;
}

// Reads what the operation's table entry asks for: the destination first, then the sources, each
// after a comma.
const char* Assembler::Operands(OperandParser* parser, const ShaderOperation& operation, ShaderInstruction* instruction)
{
    if (operation.destination && !parser->Destination(&instruction->destination)) {
        return parser->Fault();
    }
    for (UINT i = 0; i < operation.sources; ++i) {
        ShaderSource source;
        if (!parser->Comma() || !parser->Source(&source)) {
            return parser->Fault();
        }
        instruction->sources.push_back(source);
    }
    // The constants of def are plain numbers rather than registers, so they are not among the
    // sources: "def c0, 1, 0, 0, 1" reads its values here.
    if (instruction->opcode == D3DSIO_DEF) {
        for (DWORD& value : instruction->values) {
            if (!parser->Comma() || !parser->Float(&value)) {
                return parser->Fault();
            }
        }
    }
    // Catches operands beyond what the operation takes, which would otherwise be dropped silently.
    return parser->AtEnd() ? nullptr : "unexpected text after the operands";
}

bool Assembler::AddLine(const Line& line)
{
    std::vector<Token> tokens;
    if (!Tokenize(line.text, &tokens)) {
        return Fail(line.number, "unexpected character");
    }
    // Blank and comment-only lines are accepted anywhere, including before the version.
    if (tokens.empty()) {
        return true;
    }
    if (!m_versionSeen) {
        return Version(line.number, tokens);
    }
    ShaderInstruction instruction;
    std::size_t position = 0;
    // A leading "+" marks an instruction paired with the one before it. It is a separate token, so
    // "+mov" and "+ mov" read the same.
    if (tokens[0].kind == TokenKind::Symbol && tokens[0].text == "+") {
        instruction.coissue = true;
        position = 1;
    }
    if (position >= tokens.size() || tokens[position].kind != TokenKind::Word) {
        return Fail(line.number, "expected an instruction");
    }
    const ShaderOperation* operation = nullptr;
    if (const char* fault = Name(tokens[position].text, &instruction, &operation)) {
        return Fail(line.number, std::string(fault) + " (" + tokens[position].text + ")");
    }
    OperandParser parser(tokens, position + 1, m_program->version);
    if (const char* fault = Operands(&parser, *operation, &instruction)) {
        return Fail(line.number, fault);
    }
    // The new instruction is checked against those already accepted, so this must run before it is
    // appended.
    if (const char* fault = ShaderInstructionFault(m_program->version, m_program->instructions, instruction)) {
        return Fail(line.number, fault);
    }
    m_program->instructions.push_back(std::move(instruction));
    return true;
}

bool Assembler::Finish()
{
    // Reached without a version only if no line held a token, so there is no better line to name
    // than the first.
    return m_versionSeen ? true : Fail(1, "no shader version");
}

}  // namespace

// Clears the program before anything else. On failure it keeps the version and instructions
// accepted before the faulty line, so the result is complete only when this returns true. The
// error text is written only on failure.
bool AssembleShaderText(const char* text, std::size_t length, ShaderProgram* program, std::string* error)
{
    *program = ShaderProgram{};
    std::vector<Line> lines;
    UINT faultLine = 0;
    if (!text || !SplitLines(text, length, &lines, &faultLine)) {
        *error = "line " + std::to_string(text ? faultLine : 1) + ": unexpected character or open comment";
        return false;
    }
    Assembler assembler(program);
    for (const Line& line : lines) {
        if (!assembler.AddLine(line)) {
            *error = assembler.Error();
            return false;
        }
    }
    if (!assembler.Finish()) {
        *error = assembler.Error();
        return false;
    }
    return true;
}

}  // namespace d3d9
