/*
 * Describes the game's definition records to luabind, so that scripts can fill in vehicles, the
 * Korvath, weapons, spawn points, obstacles and weapon effects as plain fields. Every function
 * follows one pattern: it makes a class_ under the record's C++ name, adds the properties to that
 * local and returns it by value for registration. Each property pairs a member pointer, checked by
 * the compiler, with a string that only scripts use. No constructor is added here, so these
 * descriptions alone do not let a script create a record.
 */
#include "script/api/definition_records_script_api.h"

#include "script/binding_conventions.h"

namespace gd {

// A script line such as vehicle.fMass = 1200 ends up in the fMass member of the record the script
// holds. A member added to SVehicleDefinition stays invisible to scripts until it gets its own
// line here.
luabind::class_<SVehicleDefinition> DescribeVehicleDefinition()
{
    using Vehicle = SVehicleDefinition;
    // The description needs a named variable because each BindProperty call below adds to it in
    // place and its result is not used. The string holds the full type name; the short alias
    // exists only inside this function.
    luabind::class_<Vehicle> vehicle("SVehicleDefinition");
    BindProperty<&Vehicle::vehicleClass>(vehicle, "vehicleClass");
    BindProperty<&Vehicle::strModelPath>(vehicle, "strModelPath");
    BindProperty<&Vehicle::strEngineSound>(vehicle, "strEngineSound");
    BindProperty<&Vehicle::strScreenName>(vehicle, "strScreenName");
    BindProperty<&Vehicle::armourType>(vehicle, "armourType");
    BindProperty<&Vehicle::defaultWeapon>(vehicle, "defaultWeapon");
    // Yaw and pitch limits are four independent properties, so nothing in this binding keeps a
    // minimum below its maximum.
    BindProperty<&Vehicle::fWeaponYawMin>(vehicle, "fWeaponYawMin");
    BindProperty<&Vehicle::fWeaponYawMax>(vehicle, "fWeaponYawMax");
    BindProperty<&Vehicle::fWeaponPitchMin>(vehicle, "fWeaponPitchMin");
    BindProperty<&Vehicle::fWeaponPitchMax>(vehicle, "fWeaponPitchMax");
    BindProperty<&Vehicle::iMaxHealth>(vehicle, "iMaxHealth");
    BindProperty<&Vehicle::fMaxSpeed>(vehicle, "fMaxSpeed");
    BindProperty<&Vehicle::fTurboCostPerSec>(vehicle, "fTurboCostPerSec");
    BindProperty<&Vehicle::fTurboRechargePerSec>(vehicle, "fTurboRechargePerSec");
    BindProperty<&Vehicle::fMaxAcceleration>(vehicle, "fMaxAcceleration");
    BindProperty<&Vehicle::fMaxTurnRate>(vehicle, "fMaxTurnRate");
    BindProperty<&Vehicle::fSightRadius>(vehicle, "fSightRadius");
    BindProperty<&Vehicle::uiNumWheels>(vehicle, "uiNumWheels");
    BindProperty<&Vehicle::vWeaponOffset>(vehicle, "vWeaponOffset");
    BindProperty<&Vehicle::fWheelMass>(vehicle, "fWheelMass");
    BindProperty<&Vehicle::fSpringStiffness>(vehicle, "fSpringStiffness");
    BindProperty<&Vehicle::fSpringDamping>(vehicle, "fSpringDamping");
    BindProperty<&Vehicle::fTraction>(vehicle, "fTraction");
    BindProperty<&Vehicle::fMass>(vehicle, "fMass");
    BindProperty<&Vehicle::vMassOffset>(vehicle, "vMassOffset");
    BindProperty<&Vehicle::b4WD>(vehicle, "b4WD");
    BindProperty<&Vehicle::fMaxRPM>(vehicle, "fMaxRPM");
    BindProperty<&Vehicle::fBrakePower>(vehicle, "fBrakePower");
    BindProperty<&Vehicle::fEngineTorque>(vehicle, "fEngineTorque");
    BindProperty<&Vehicle::fSuspensionHeight>(vehicle, "fSuspensionHeight");
    BindProperty<&Vehicle::fForceDependentSlip>(vehicle, "fForceDependentSlip");
    BindProperty<&Vehicle::fWheelFriction>(vehicle, "fWheelFriction");
    BindProperty<&Vehicle::fWheelBounciness>(vehicle, "fWheelBounciness");
    BindProperty<&Vehicle::vCameraFollow>(vehicle, "vCameraFollow");
    BindProperty<&Vehicle::fCameraHeightOffset>(vehicle, "fCameraHeightOffset");
    BindProperty<&Vehicle::fCameraFollowDistance>(vehicle, "fCameraFollowDistance");
    BindProperty<&Vehicle::fMaxRotation>(vehicle, "fMaxRotation");
    return vehicle;
}

// The radar and the pipes each have their own model, damage model, screen name, offset, health and
// armour properties. They are flat members told apart by prefix, so scripts set them on the one
// record and not on a nested part.
luabind::class_<SKorvathDefinition> DescribeKorvathDefinition()
{
    using Korvath = SKorvathDefinition;
    luabind::class_<Korvath> korvath("SKorvathDefinition");
    BindProperty<&Korvath::strRadarModelPath>(korvath, "strRadarModelPath");
    BindProperty<&Korvath::strRadarDamagePath>(korvath, "strRadarDamagePath");
    // The script name repeats the member's spelling, with its "std" prefix, here and for the
    // pipes. Changing only the string would still compile, but scripts using the present name
    // would no longer reach the member.
    BindProperty<&Korvath::stdRadarScreenName>(korvath, "stdRadarScreenName");
    BindProperty<&Korvath::vRadarOffset>(korvath, "vRadarOffset");
    BindProperty<&Korvath::fRadarMaxHealth>(korvath, "fRadarMaxHealth");
    BindProperty<&Korvath::iRadarArmourType>(korvath, "iRadarArmourType");
    BindProperty<&Korvath::strPipesModelPath>(korvath, "strPipesModelPath");
    BindProperty<&Korvath::strPipesDamagePath>(korvath, "strPipesDamagePath");
    BindProperty<&Korvath::stdPipesScreenName>(korvath, "stdPipesScreenName");
    BindProperty<&Korvath::vPipesOffset>(korvath, "vPipesOffset");
    BindProperty<&Korvath::fPipesMaxHealth>(korvath, "fPipesMaxHealth");
    BindProperty<&Korvath::iPipesArmourType>(korvath, "iPipesArmourType");
    BindProperty<&Korvath::strEngineSound>(korvath, "strEngineSound");
    BindProperty<&Korvath::strRumbleSound>(korvath, "strRumbleSound");
    BindProperty<&Korvath::strTracksSound>(korvath, "strTracksSound");
    BindProperty<&Korvath::strGrinderSound>(korvath, "strGrinderSound");
    BindProperty<&Korvath::fHullRegenRate>(korvath, "fHullRegenRate");
    BindProperty<&Korvath::fWeapRegenCycleTime>(korvath, "fWeapRegenCycleTime");
    BindProperty<&Korvath::fCollideDPS>(korvath, "fCollideDPS");
    BindProperty<&Korvath::fShakeRadius>(korvath, "fShakeRadius");
    BindProperty<&Korvath::fShakeForce>(korvath, "fShakeForce");
    // The pod offsets are four separate members and not an array, so a script writes
    // korvath.fPodOffset0 to korvath.fPodOffset3 and cannot index them by number.
    BindProperty<&Korvath::fPodOffset0>(korvath, "fPodOffset0");
    BindProperty<&Korvath::fPodOffset1>(korvath, "fPodOffset1");
    BindProperty<&Korvath::fPodOffset2>(korvath, "fPodOffset2");
    BindProperty<&Korvath::fPodOffset3>(korvath, "fPodOffset3");
    // This is the one method among the records in this file. Scripts call it with a colon, as in
    // korvath:AddWeapon(...), while the properties above are read and assigned with a dot.
    korvath.def("AddWeapon", &Korvath::AddWeapon);
    return korvath;
}

// Names such as strModelPath, armourType and iHealth also occur in other records. Each binding
// belongs to its own class, so setting iHealth on a weapon leaves a spawn or effect record
// untouched.
luabind::class_<SWeaponDefinition> DescribeWeaponDefinition()
{
    using Weapon = SWeaponDefinition;
    luabind::class_<Weapon> weapon("SWeaponDefinition");
    BindProperty<&Weapon::weaponType>(weapon, "weaponType");
    BindProperty<&Weapon::strModelPath>(weapon, "strModelPath");
    BindProperty<&Weapon::strMuzzleFlash>(weapon, "strMuzzleFlash");
    BindProperty<&Weapon::strDamagePath>(weapon, "strDamagePath");
    // The range limits carry different prefixes, iMaxRange and fMinRange, and scripts have to use
    // each exactly as it is spelt here.
    BindProperty<&Weapon::iMaxRange>(weapon, "iMaxRange");
    BindProperty<&Weapon::fMinRange>(weapon, "fMinRange");
    BindProperty<&Weapon::fScatter>(weapon, "fScatter");
    BindProperty<&Weapon::fRateOfFire>(weapon, "fRateOfFire");
    BindProperty<&Weapon::fWarmUp>(weapon, "fWarmUp");
    BindProperty<&Weapon::fBurstLength>(weapon, "fBurstLength");
    // This binds the weapon's own weaponEffect member; the fields of SWeaponEffect are described
    // separately in DescribeWeaponEffect and are not reachable as properties of the weapon itself.
    BindProperty<&Weapon::weaponEffect>(weapon, "weaponEffect");
    BindProperty<&Weapon::armourType>(weapon, "armourType");
    BindProperty<&Weapon::iHealth>(weapon, "iHealth");
    BindProperty<&Weapon::iAmmo>(weapon, "iAmmo");
    BindProperty<&Weapon::fYawSpeed>(weapon, "fYawSpeed");
    BindProperty<&Weapon::fPitchSpeed>(weapon, "fPitchSpeed");
    BindProperty<&Weapon::iThreat>(weapon, "iThreat");
    BindProperty<&Weapon::fWeapUpOffset>(weapon, "fWeapUpOffset");
    BindProperty<&Weapon::fWeapOutOffset>(weapon, "fWeapOutOffset");
    return weapon;
}

// The normal, deactivated and captured textures are three separate properties, so a script that
// changes one leaves the other two as they were.
luabind::class_<SSpawnDefinition> DescribeSpawnDefinition()
{
    using Spawn = SSpawnDefinition;
    luabind::class_<Spawn> spawn("SSpawnDefinition");
    BindProperty<&Spawn::spawnType>(spawn, "spawnType");
    BindProperty<&Spawn::strModelPath>(spawn, "strModelPath");
    BindProperty<&Spawn::strDamagePath>(spawn, "strDamagePath");
    BindProperty<&Spawn::strSoundEmit>(spawn, "strSoundEmit");
    BindProperty<&Spawn::strNormalTexture>(spawn, "strNormalTexture");
    BindProperty<&Spawn::strDeactiveTexture>(spawn, "strDeactiveTexture");
    BindProperty<&Spawn::strCapturedTexture>(spawn, "strCapturedTexture");
    BindProperty<&Spawn::strName>(spawn, "strName");
    BindProperty<&Spawn::armourType>(spawn, "armourType");
    BindProperty<&Spawn::iHealth>(spawn, "iHealth");
    BindProperty<&Spawn::fActiveRadius>(spawn, "fActiveRadius");
    BindProperty<&Spawn::fDroneRadius>(spawn, "fDroneRadius");
    return spawn;
}

// Obstacles share several property names with spawn points, but this record has no strDamagePath,
// so a script cannot treat the two kinds as interchangeable.
luabind::class_<SObstacleDefinition> DescribeObstacleDefinition()
{
    using Obstacle = SObstacleDefinition;
    luabind::class_<Obstacle> obstacle("SObstacleDefinition");
    BindProperty<&Obstacle::obstacleType>(obstacle, "obstacleType");
    BindProperty<&Obstacle::strName>(obstacle, "strName");
    BindProperty<&Obstacle::strModelPath>(obstacle, "strModelPath");
    BindProperty<&Obstacle::material>(obstacle, "material");
    BindProperty<&Obstacle::strSoundEmit>(obstacle, "strSoundEmit");
    BindProperty<&Obstacle::armourType>(obstacle, "armourType");
    BindProperty<&Obstacle::iHealth>(obstacle, "iHealth");
    BindProperty<&Obstacle::fMass>(obstacle, "fMass");
    return obstacle;
}

// Damage is exposed as two independent numbers, fDamage and fDamPerSec. Setting one through this
// binding does not derive or clear the other, so a script has to assign each value it wants
// changed.
luabind::class_<SWeaponEffect> DescribeWeaponEffect()
{
    using Effect = SWeaponEffect;
    luabind::class_<Effect> effect("SWeaponEffect");
    BindProperty<&Effect::strModelPath>(effect, "strModelPath");
    BindProperty<&Effect::strEffect>(effect, "strEffect");
    BindProperty<&Effect::effectType>(effect, "effectType");
    BindProperty<&Effect::fDamage>(effect, "fDamage");
    BindProperty<&Effect::damageType>(effect, "damageType");
    BindProperty<&Effect::fDamPerSec>(effect, "fDamPerSec");
    BindProperty<&Effect::fPulseLength>(effect, "fPulseLength");
    BindProperty<&Effect::fSpeed>(effect, "fSpeed");
    BindProperty<&Effect::iHealth>(effect, "iHealth");
    BindProperty<&Effect::fBlastRadius>(effect, "fBlastRadius");
    BindProperty<&Effect::fMagnitude>(effect, "fMagnitude");
    BindProperty<&Effect::fLifeSpan>(effect, "fLifeSpan");
    BindProperty<&Effect::fCruiseHeight>(effect, "fCruiseHeight");
    return effect;
}

}  // namespace gd
