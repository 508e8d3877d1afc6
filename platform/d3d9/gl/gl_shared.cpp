/*
 * Binds an image to a framebuffer attachment, a renderbuffer taking precedence; an empty image
 * attaches texture 0, which detaches whatever was there.
 */
#include "platform/d3d9/gl/gl_shared.h"

namespace d3d9 {

void AttachImage(GLenum framebufferTarget, GLenum attachment, const GlImage& image)
{
    if (image.renderbuffer != 0) {
        glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, image.renderbuffer);
    } else {
        glFramebufferTexture2D(framebufferTarget, attachment, image.target, image.texture, image.level);
    }
}

}  // namespace d3d9
