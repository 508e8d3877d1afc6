/*
 * Keeps the definition records in slot tables, with the damage percentages beside them. A script
 * takes a blank scratch record from a New function, fills it and gives it to the matching Set,
 * which copies it into the slot that the record itself names. Slots and types are range-checked on
 * the way in and in the percentage lookups; a bad one is refused, ignored or answered with 0.
 */
#include "world/world_definitions.h"

namespace gd {

namespace {

// The scratch record of a kind: scripts fill it between a New and a Set call.
template <typename Record> Record* ResetScratch()
{
    // One record per type, shared by all calls: a second New of the same kind blanks what the
    // first returned, so a definition has to be stored before the next is begun.
    static Record scratch;
    scratch = Record{};
    return &scratch;
}

template <typename Record> bool StoreInSlot(std::vector<Record>& table, const Record* definition, std::int32_t slot)
{
    if (!definition || slot < 0 || static_cast<std::size_t>(slot) >= table.size()) {
        return false;
    }
    table[static_cast<std::size_t>(slot)] = *definition;
    return true;
}

// Both indices need checking, because the table is flat. If there were 5 armour types, damage 2
// with armour 3 would be entry 13, but armour 5 would give 15, which belongs to damage 3 with
// armour 0.
bool InDamageTable(std::uint8_t damageType, std::uint8_t armourType)
{
    return damageType < SDamageTable::kDamageTypes && armourType < SDamageTable::kArmourTypes;
}

}  // namespace

// The tables get their size here and storing does not grow them; a slot not yet set holds a
// default record.
CWorldDefinitions::CWorldDefinitions()
    : vehicleDefs(kVehicleSlots),
      weaponDefs(kWeaponSlots),
      weaponEffects(kWeaponEffectSlots),
      spawnDefs(kSpawnSlots),
      obstacleDefs(kObstacleSlots)
{
}

SVehicleDefinition* CWorldDefinitions::NewVehicleDef()
{
    return ResetScratch<SVehicleDefinition>();
}

SWeaponDefinition* CWorldDefinitions::NewWeaponDef()
{
    return ResetScratch<SWeaponDefinition>();
}

SWeaponEffect* CWorldDefinitions::NewWeaponEffectDef()
{
    return ResetScratch<SWeaponEffect>();
}

SSpawnDefinition* CWorldDefinitions::NewSpawnDef()
{
    return ResetScratch<SSpawnDefinition>();
}

SObstacleDefinition* CWorldDefinitions::NewObstacleDef()
{
    return ResetScratch<SObstacleDefinition>();
}

SKorvathDefinition* CWorldDefinitions::NewKorvathDef()
{
    return ResetScratch<SKorvathDefinition>();
}

bool CWorldDefinitions::SetVehicleDefinition(const SVehicleDefinition* definition)
{
    // The slot is read before StoreInSlot can test the pointer, so null is caught here as well and
    // turned into -1, which is refused.
    return StoreInSlot(vehicleDefs, definition, definition ? definition->vehicleClass : -1);
}

bool CWorldDefinitions::SetWeaponDefinition(const SWeaponDefinition* definition)
{
    return StoreInSlot(weaponDefs, definition, definition ? definition->weaponType : -1);
}

bool CWorldDefinitions::SetWeaponEffectDefinition(const SWeaponEffect* definition)
{
    return StoreInSlot(weaponEffects, definition, definition ? definition->effectType : -1);
}

bool CWorldDefinitions::SetSpawnDefinition(const SSpawnDefinition* definition)
{
    return StoreInSlot(spawnDefs, definition, definition ? definition->spawnType : -1);
}

bool CWorldDefinitions::SetObstacleDefinition(const SObstacleDefinition* definition)
{
    return StoreInSlot(obstacleDefs, definition, definition ? definition->obstacleType : -1);
}

bool CWorldDefinitions::SetKorvathDefinition(const SKorvathDefinition* definition)
{
    if (!definition) {
        return false;
    }
    korvathDef = *definition;
    return true;
}

void CWorldDefinitions::SetWeaponArmourRules(std::uint8_t damageType, std::uint8_t armourType, std::uint8_t percent)
{
    if (InDamageTable(damageType, armourType)) {
        damageTable.percent[damageType * SDamageTable::kArmourTypes + armourType] = percent;
    }
}

std::uint8_t CWorldDefinitions::GetDamagePercent(std::uint8_t damageType, std::uint8_t armourType) const
{
    return InDamageTable(damageType, armourType)
               ? damageTable.percent[damageType * SDamageTable::kArmourTypes + armourType]
               : 0;
}

std::uint8_t CWorldDefinitions::GetEffectDamagePercent(std::int32_t effectSlot, std::uint8_t armourType) const
{
    if (effectSlot < 0 || effectSlot >= kWeaponEffectSlots) {
        return 0;
    }
    // The type comes from a script as a 32-bit number: checked whole, before it becomes a row.
    const std::int32_t damageType = weaponEffects[static_cast<std::size_t>(effectSlot)].damageType;
    // Cut to eight bits first, 256 would become 0 and wrongly read the first row.
    if (damageType < 0 || damageType >= SDamageTable::kDamageTypes) {
        return 0;
    }
    return GetDamagePercent(static_cast<std::uint8_t>(damageType), armourType);
}

CWorldDefinitions& GetWorldDefinitions()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static CWorldDefinitions definitions;
    return definitions;
}

}  // namespace gd
