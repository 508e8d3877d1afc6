#pragma once
// The stack of 2D transformations: a base level and as many pushed levels as callers need (engine
// matrices made on first use and kept until the toolkit closes). The top is the current
// transformation. Scale, translate and rotate act before the current transformation: they change the
// local space of what is drawn next. A push fails only when memory runs out; a caller pops only after
// a push of its own that succeeded, so that a pop never removes a level of its caller.

#include <cstdint>

#include "engine/core/matrix.h"

namespace ox {

// 1 when the stack is ready (its base identity); 0 when memory ran out.
int Transform2DOpen();
void Transform2DClose();

int Transform2DSetIdentity();
// Pushes a copy of the current matrix; 0 when memory ran out (nothing changes then).
int Transform2DPush();
// Pushes m x current.
int Transform2DPushMatrix(const Matrix* m);
// Pushes a copy of m.
int Transform2DPushLoad(const Matrix* m);
// Removes the top level; nothing at the base (0).
int Transform2DPop();
// The pushed levels above the base.
std::int32_t Transform2DGetDepth();

int Transform2DScale(float x, float y);
int Transform2DTranslate(float x, float y);
// About the axis out of the plane.
int Transform2DRotate(float degrees);

const Matrix* Transform2DGetCurrent();
// 1 when the current matrix reverses orientation.
int Transform2DIsMirrored();
// The point taken into the current transformation's local space.
Vector2* Transform2DInversePoint(Vector2* out, const Vector2* point);

}  // namespace ox
