#pragma once

#include "base/vectors.h"

#include <string>

// Masses, radii and sizes reach the builders from scripts and models, where a definition left unset
// holds 0. ODE's own checks would end the program on them, so a builder given one it cannot use makes
// nothing, answers false and warns.
namespace gd {

// "(x, y, z)", for the warnings.
std::string DescribeVec3(const Vec3& v);

// Warns that the builder made nothing, and why.
void WarnBuildRefused(const char* builder, const std::string& reason);

// True for a finite number above 0; otherwise warns that the builder refused the value.
bool CheckPositive(const char* builder, const char* what, float value);
// True for a finite number not below 0; otherwise warns likewise.
bool CheckNotNegative(const char* builder, const char* what, float value);

}  // namespace gd
