#pragma once

#include "world/definition_records.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gd {

// Damage percentages by damage type (row) and armour type (column); above 100 a hit hurts more.
struct SDamageTable {
    static constexpr int kDamageTypes = 4;
    static constexpr int kArmourTypes = 3;
    std::array<std::uint8_t, kDamageTypes * kArmourTypes> percent{};
};

// Every definition record the setup scripts store, in fixed tables indexed by each record's type
// field, with the damage table and the giant tank's record. The tables never change size, so an
// entity may keep a pointer to its slot and sees later stores into it at once. Slots and types come
// from scripts: a store outside a table is refused and changes nothing.
class CWorldDefinitions {
public:
    static constexpr int kVehicleSlots = 6;
    static constexpr int kWeaponSlots = 8;
    static constexpr int kWeaponEffectSlots = 7;
    static constexpr int kSpawnSlots = 4;
    static constexpr int kObstacleSlots = 92;
    // The weapon effect whose damage type every blast uses.
    static constexpr int kBlastEffect = 5;

    CWorldDefinitions();

    // Each resets the one scratch record of its kind to the default record and returns it.
    SVehicleDefinition* NewVehicleDef();
    SWeaponDefinition* NewWeaponDef();
    SWeaponEffect* NewWeaponEffectDef();
    SSpawnDefinition* NewSpawnDef();
    SObstacleDefinition* NewObstacleDef();
    SKorvathDefinition* NewKorvathDef();

    // Each copies the whole record into the slot its type field names; false for a null record or a
    // slot outside the table.
    bool SetVehicleDefinition(const SVehicleDefinition* definition);
    bool SetWeaponDefinition(const SWeaponDefinition* definition);
    bool SetWeaponEffectDefinition(const SWeaponEffect* definition);
    bool SetSpawnDefinition(const SSpawnDefinition* definition);
    bool SetObstacleDefinition(const SObstacleDefinition* definition);
    bool SetKorvathDefinition(const SKorvathDefinition* definition);

    // Pairs outside the table are ignored by the setter and read as 0.
    void SetWeaponArmourRules(std::uint8_t damageType, std::uint8_t armourType, std::uint8_t percent);
    std::uint8_t GetDamagePercent(std::uint8_t damageType, std::uint8_t armourType) const;
    // The percent for the damage type of a weapon effect's slot; 0 for a slot outside the table or a
    // damage type outside the damage table.
    std::uint8_t GetEffectDamagePercent(std::int32_t effectSlot, std::uint8_t armourType) const;

    std::vector<SVehicleDefinition> vehicleDefs;
    std::vector<SWeaponDefinition> weaponDefs;
    std::vector<SWeaponEffect> weaponEffects;
    std::vector<SSpawnDefinition> spawnDefs;
    std::vector<SObstacleDefinition> obstacleDefs;
    SDamageTable damageTable;
    SKorvathDefinition korvathDef;
};

// The program's one definitions container, made on first use.
CWorldDefinitions& GetWorldDefinitions();

}  // namespace gd
