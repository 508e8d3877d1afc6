/*
 * Finds the first field of a definition whose number lies outside the range the physics takes.
 * Each FindUnusableField overload lists fields of its record with the kind of quantity each holds,
 * and FirstUnusable walks that list in order, so one range test and one wording serve them all.
 * The result names the field and says what is wrong with its value; an empty result means that
 * every listed field is in range. Nothing is clamped or changed, and a field that is not listed is
 * not looked at.
 */
#include "world/definition_checks.h"

#include "physics/physics_limits.h"
#include "presentation/effects/effect_records.h"
#include "world/definition_records.h"
#include "world/level_definition.h"

#include <cmath>
#include <initializer_list>
#include <sstream>

namespace gd {
namespace {

// What a field holds, and so the range the physics takes for it.
struct SQuantity {
    const char* name;  // with its article
    float lowest;
    float highest;
};

constexpr SQuantity kMass{"a mass", 0.0f, kLargestPhysicsMass};
constexpr SQuantity kLength{"a length", 0.0f, kLargestPhysicsLength};
// An offset may point either way along its axis, so this is the length range mirrored about zero.
constexpr SQuantity kOffset{"an offset", -kLargestPhysicsLength, kLargestPhysicsLength};
constexpr SQuantity kAmount{"an amount", 0.0f, kLargestPhysicsAmount};
// Worded like kAmount; in a message the printed range is what tells the two apart.
constexpr SQuantity kSignedAmount{"an amount", -kLargestPhysicsAmount, kLargestPhysicsAmount};
constexpr SQuantity kFraction{"a fraction", 0.0f, 1.0f};
constexpr SQuantity kCoordinate{"a coordinate", -kLargestPhysicsCoordinate, kLargestPhysicsCoordinate};

struct SField {
    const char* name;
    float value;
    // Held by reference, so the quantity has to outlive the list; the constants above last for the
    // whole program.
    const SQuantity& quantity;
};

// The stream's default of six significant digits makes 0.1f read as 0.1, without the further
// digits of its float value.
std::string Number(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Stops at the first field that fails, so the order of the list decides which one is reported.
// Both ends of a range pass.
std::optional<SUnusableField> FirstUnusable(std::initializer_list<SField> fields)
{
    for (const SField& field : fields) {
        const SQuantity& quantity = field.quantity;
        // Written so that NaN fails too.
        if (!(field.value >= quantity.lowest && field.value <= quantity.highest)) {
            // Worded to follow the field's name: 1.5 in a fraction field gives "is 1.5, not a
            // fraction the physics can take (0 to 1)".
            return SUnusableField{field.name, "is " + Number(field.value) + ", not " + quantity.name +
                                                  " the physics can take (" + Number(quantity.lowest) + " to " +
                                                  Number(quantity.highest) + ")"};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<SUnusableField> FindUnusableField(const SVehicleDefinition& vehicle)
{
    // The three components share one field name, so a report shows the offending value but not its
    // axis.
    const Vec3& centre = vehicle.vMassOffset;
    // fMaxRotation takes kSignedAmount and so may be negative; the other amounts here start at
    // zero.
    return FirstUnusable({
        {"fMass", vehicle.fMass, kMass},
        {"vMassOffset", centre.x, kOffset},
        {"vMassOffset", centre.y, kOffset},
        {"vMassOffset", centre.z, kOffset},
        {"fWheelMass", vehicle.fWheelMass, kMass},
        {"fSuspensionHeight", vehicle.fSuspensionHeight, kLength},
        {"fSpringStiffness", vehicle.fSpringStiffness, kAmount},
        {"fSpringDamping", vehicle.fSpringDamping, kAmount},
        {"fEngineTorque", vehicle.fEngineTorque, kAmount},
        {"fBrakePower", vehicle.fBrakePower, kAmount},
        {"fMaxRPM", vehicle.fMaxRPM, kAmount},
        {"fMaxSpeed", vehicle.fMaxSpeed, kAmount},
        {"fMaxRotation", vehicle.fMaxRotation, kSignedAmount},
        {"fWheelFriction", vehicle.fWheelFriction, kAmount},
        {"fForceDependentSlip", vehicle.fForceDependentSlip, kAmount},
        {"fWheelBounciness", vehicle.fWheelBounciness, kFraction},
    });
}

std::optional<SUnusableField> FindUnusableField(const SWeaponEffect& effect)
{
    // fCruiseHeight is tested as an offset and may be negative, unlike the blast radius, which is
    // a length.
    return FirstUnusable({
        {"fSpeed", effect.fSpeed, kAmount},
        {"fBlastRadius", effect.fBlastRadius, kLength},
        {"fMagnitude", effect.fMagnitude, kAmount},
        {"fCruiseHeight", effect.fCruiseHeight, kOffset},
    });
}

std::optional<SUnusableField> FindUnusableField(const SGibInfo& gib)
{
    // When both are out of range, only the mass is reported.
    return FirstUnusable({
        {"mass", gib.mass, kMass},
        {"radius", gib.radius, kLength},
    });
}

std::optional<SUnusableField> FindUnusableField(const SLevelDefinition& level)
{
    const Vec3& high = level.vHighWorldBBox;
    const Vec3& low = level.vLowWorldBBox;
    // Gravity may have either sign. Each corner of the box is tested against the coordinate range
    // alone, not against the other corner.
    return FirstUnusable({
        {"fGravity", level.fGravity, kSignedAmount},
        {"fFriction", level.fFriction, kAmount},
        {"fBounciness", level.fBounciness, kFraction},
        {"fCellSize", level.fCellSize, kLength},
        {"fInvisibleWallSize", level.fInvisibleWallSize, kLength},
        {"vHighWorldBBox", high.x, kCoordinate},
        {"vHighWorldBBox", high.y, kCoordinate},
        {"vHighWorldBBox", high.z, kCoordinate},
        {"vLowWorldBBox", low.x, kCoordinate},
        {"vLowWorldBBox", low.y, kCoordinate},
        {"vLowWorldBBox", low.z, kCoordinate},
    });
}

}  // namespace gd
