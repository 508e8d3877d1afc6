#include "platform/d3d9/gl/gl_probe.h"

#include "platform/d3d9/gl/gl_api.h"
#include "platform/win32/message_box.h"

#include <SDL.h>

#include <cstring>

namespace d3d9 {

namespace {

std::string GlString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool HasExtension(const char* wanted)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (name && std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0) {
            return true;
        }
    }
    return false;
}

void Warn(const char* what)
{
    const std::string text = std::string("Warning: OpenGL is not available (") + what + ": " + SDL_GetError() + ").\n";
    OutputDebugStringA(text.c_str());
}

}  // namespace

bool ProbeGl(GlReport* report)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Warn("video");
        return false;
    }
    // Loaded here and never unloaded: SDL would otherwise unload the OpenGL library with the last
    // OpenGL window, and load the driver again for every device.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        Warn("library");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window) {
        Warn("window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        Warn("context");
    }
    if (context) {
        report->renderer = GlString(GL_RENDERER);
        report->s3tc = HasExtension("GL_EXT_texture_compression_s3tc");
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &report->maxTextureSize);
        GLfloat pointSizes[2] = {1.0f, 1.0f};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
        report->maxPointSize = pointSizes[1];
        if (HasExtension("GL_EXT_texture_filter_anisotropic")) {
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &report->maxAnisotropy);
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    // A working probe keeps the video subsystem, and with it the OpenGL driver it loaded, for the
    // life of the process: the devices made next need both.
    if (!context) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return context != nullptr;
}

}  // namespace d3d9
