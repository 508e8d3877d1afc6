#pragma once

#include "platform/d3d9/d3d9_types.h"
#include "platform/d3d9/gl/gl_api.h"

#include <array>

namespace d3d9 {

// What a gl device shares with the resources it made. Resources may outlive the device: once the
// context is gone they no longer touch OpenGL.
struct GlShared {
    bool contextAlive = true;
    // The framebuffer that reads back and fills surfaces other than the device's current target.
    GLuint transferFramebuffer = 0;
    // The current texture palette; its stamp changes with every change, so that palette textures
    // expand again before they are drawn.
    std::array<PALETTEENTRY, 256> palette{};
    unsigned paletteStamp = 0;
};

// Where the pixels of a surface live in OpenGL: a level (and cube face) of a texture, a
// renderbuffer, or nothing (surfaces kept in memory only).
struct GlImage {
    GLuint texture = 0;
    GLenum target = 0;
    GLint level = 0;
    GLuint renderbuffer = 0;

    bool Held() const { return texture != 0 || renderbuffer != 0; }
};

// Attaches an image as the colour (or depth-stencil) image of the bound framebuffer target.
void AttachImage(GLenum framebufferTarget, GLenum attachment, const GlImage& image);

}  // namespace d3d9
