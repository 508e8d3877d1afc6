/*
 * Builds and caches linked OpenGL programs for pairs of vertex and pixel halves. A lookup that
 * misses first drops entries whose shaders only the cache still holds, then translates both halves
 * to GLSL, compiles and links them, and stores the result with references to the shaders.
 * Attribute locations are bound before the link, while uniform locations and sampler units are
 * settled after it. A pair that fails to link is cached too, with program name 0. The OpenGL
 * context must be current for lookups that miss and for destruction.
 */
#include "platform/d3d9/gl/gl_shader_programs.h"

#include "platform/d3d9/null/null_shaders.h"
#include "platform/win32/message_box.h"

#include <algorithm>

namespace d3d9 {

namespace {

constexpr UINT kStages = 8;

std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // At least one character is allocated, so an empty log is still a terminated string; returning
    // through c_str() then cuts off the terminator that OpenGL counts in the length.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    return log.c_str();
}

// Translation is meant to give valid GLSL for every shader the decoder accepts; a driver that
// refuses one says why on the debugger output, and the draws of the pair draw nothing.
void Warn(const std::string& what, const std::string& source)
{
    OutputDebugStringA(("Warning: shader program: " + what + "\n" + source).c_str());
}

// Returns the shader object even when compilation fails: the link then fails as well, and Link
// handles both cases in one place.
GLuint Compile(GLenum type, const std::string& source)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        Warn(InfoLog(shader, false), source);
    }
    return shader;
}

// Generic attribute 0 must be an array for OpenGL to draw, so the position's register takes
// location 0 and swaps with whichever register had it.
std::vector<GlProgram::Input> Locations(const std::vector<GlShaderInput>& inputs)
{
    // Register 0 stands in when no POSITION0 is declared, which makes the mapping below the
    // identity.
    UINT positionRegister = 0;
    for (const GlShaderInput& input : inputs) {
        if (input.usage == D3DDECLUSAGE_POSITION && input.usageIndex == 0) {
            positionRegister = input.reg;
        }
    }
    std::vector<GlProgram::Input> located;
    for (const GlShaderInput& input : inputs) {
        // With the position in v3, v3 goes to location 0, v0 to location 3 and v1 stays at 1, so
        // no two registers share a location.
        const UINT location = input.reg == positionRegister ? 0 : input.reg == 0 ? positionRegister : input.reg;
        located.push_back(GlProgram::Input{input, location});
    }
    return located;
}

}  // namespace

GlProgramCache::~GlProgramCache()
{
    for (const auto& [key, entry] : m_entries) {
        glDeleteProgram(entry.program.name);
    }
}

// A count of 1 is the entry's own reference. Either shader being unheld is enough, since no draw
// can ask for the pair again. A null half never causes a drop.
void GlProgramCache::DropUnheld()
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        const NullVertexShader* vertex = NullVertexShader::From(entry->second.vertex.Get());
        const NullPixelShader* pixel = NullPixelShader::From(entry->second.pixel.Get());
        if ((vertex && vertex->References() == 1) || (pixel && pixel->References() == 1)) {
            glDeleteProgram(entry->second.program.name);
            entry = m_entries.erase(entry);
        } else {
            ++entry;
        }
    }
}

GlProgram& GlProgramCache::Find(IDirect3DVertexShader9* vertex, const GlFixedVertexKey& fixed,
                                IDirect3DPixelShader9* pixel, DWORD cubeStages, GlFogKind fog)
{
    // A vertex shader makes the fixed-function key irrelevant, so a default key takes its place
    // and changes of fixed-function state do not link the same pair again. The raw pointers work
    // as keys because each entry's references keep the addresses from being reused.
    const Key key{vertex, vertex ? GlFixedVertexKey{} : fixed, pixel, cubeStages, fog};
    const auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        return found->second.program;
    }
    DropUnheld();
    Entry entry{Ref<IDirect3DVertexShader9>(vertex), Ref<IDirect3DPixelShader9>(pixel),
                Link(vertex, fixed, pixel, cubeStages, fog)};
    // Map nodes do not move, so the returned reference outlives later insertions; it ends when a
    // later miss drops the entry.
    return m_entries.emplace(key, std::move(entry)).first->second.program;
}

GlProgram GlProgramCache::Link(IDirect3DVertexShader9* vertex, const GlFixedVertexKey& fixed,
                               IDirect3DPixelShader9* pixel, DWORD cubeStages, GlFogKind fog)
{
    ++m_links;
    GlProgram linked;
    const GLuint program = glCreateProgram();
    std::vector<GLuint> shaders;
    std::string sources;
    if (const NullVertexShader* shader = NullVertexShader::From(vertex)) {
        const GlVertexTranslation translation = TranslateVertexShader(shader->Program(), fog);
        shaders.push_back(Compile(GL_VERTEX_SHADER, translation.source));
        sources += translation.source;
        linked.inputs = Locations(translation.inputs);
        linked.vertexConstantCount = translation.constantCount;
        for (const GlProgram::Input& input : linked.inputs) {
            // The translated source names its attributes v0, v1 and so on by register; a binding
            // takes effect only at the next link, so it must come before glLinkProgram.
            glBindAttribLocation(program, input.location, ("v" + std::to_string(input.declared.reg)).c_str());
        }
    } else {
        const std::string source = FixedVertexProgram(fixed);
        shaders.push_back(Compile(GL_VERTEX_SHADER, source));
        sources += source;
        linked.fixedRowCount = FixedVertexRows(fixed);
    }
    if (const NullPixelShader* shader = NullPixelShader::From(pixel)) {
        const GlPixelTranslation translation =
            TranslatePixelShader(shader->Program(), cubeStages, fog, m_pixelMaxValue);
        shaders.push_back(Compile(GL_FRAGMENT_SHADER, translation.source));
        sources += translation.source;
        linked.pixelConstantCount = translation.constantCount;
    }
    for (GLuint shader : shaders) {
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    // The linked program keeps its executable, so the shader objects can go whether or not the
    // link succeeded.
    for (GLuint shader : shaders) {
        glDetachShader(program, shader);
        glDeleteShader(shader);
    }
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (!status) {
        Warn(InfoLog(program, true), sources);
        glDeleteProgram(program);
        // The name is still 0 here, and Find caches this result, so a refused pair is not
        // translated and reported again at each draw.
        return linked;
    }
    linked.name = program;
    linked.clipConversion = glGetUniformLocation(program, "clipConversion");
    linked.vertexConstants = glGetUniformLocation(program, "vc");
    linked.pixelConstants = glGetUniformLocation(program, "pc");
    linked.fixedValues = glGetUniformLocation(program, "ff");
    // glUniform1i writes to the current program, so the new one is made current here and stays so
    // on return. Sampler s3 then reads texture unit 3 for good.
    glUseProgram(program);
    for (UINT stage = 0; stage < kStages; ++stage) {
        const GLint sampler = glGetUniformLocation(program, ("s" + std::to_string(stage)).c_str());
        if (sampler >= 0) {
            glUniform1i(sampler, static_cast<GLint>(stage));
        }
    }
    return linked;
}

}  // namespace d3d9
