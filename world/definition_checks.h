#pragma once

#include <optional>
#include <string>

// The numbers of a definition that the physics takes as they are (masses, sizes, offsets, springs,
// engines, speeds, blasts, the level's gravity and box), checked when a script stores the record: a
// value that is not finite, of a sign the physics cannot use, or beyond physics/physics_limits.h would
// end the program inside ODE once a body is made from it. A value of 0 passes: it is what a field left
// unset holds, and the builders refuse a body that needs more with a warning of their own.
namespace gd {

struct SGibInfo;
struct SLevelDefinition;
struct SVehicleDefinition;
struct SWeaponEffect;

// The first field the physics cannot take, with what is wrong with it.
struct SUnusableField {
    std::string field;
    std::string problem;  // "is 3e+38, not a mass the physics can take (0 to 1e+06)"
};

std::optional<SUnusableField> FindUnusableField(const SVehicleDefinition& vehicle);
std::optional<SUnusableField> FindUnusableField(const SWeaponEffect& effect);
std::optional<SUnusableField> FindUnusableField(const SGibInfo& gib);
std::optional<SUnusableField> FindUnusableField(const SLevelDefinition& level);

}  // namespace gd
