#pragma once

// The OpenGL entry points of the gl back end: the system's library exports every core and extension
// function, so the back end links them directly instead of looking them up.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
