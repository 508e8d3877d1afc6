#pragma once
// The AI's line-of-sight question: the physics answers it, unless a test has scripted the answers.

#include "base/vectors.h"

namespace gd {

bool IsLineOfSightClearForAI(const Vec3& from, const Vec3& to, int flags);

// What answers in place of the physics; null restores the physics.
using LineOfSightOracle = bool (*)(const Vec3& from, const Vec3& to, int flags);
void SetLineOfSightOracle(LineOfSightOracle oracle);

}  // namespace gd
