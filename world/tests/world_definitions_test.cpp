/*
 * Checks the container of the level's definition records: the damage table, the tables of
 * vehicles, weapons, effects, spawns and obstacles, and the single Korvath record. A record is
 * filled in a scratch object obtained from a New call and then copied by a Set call into the slot
 * that its own type field names. The tests pin down the edges of that path: which slots are
 * accepted, that a store replaces a whole slot in place, and that the scratch stays separate from
 * what was stored. Damage look-ups go either straight to the table or through a stored effect's
 * damage type.
 */
#include "world/world_definitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace gd {

namespace {

TEST(WorldDefinitions, DamageTableStartsEmptyAndKeepsEachPairApart)
{
    CWorldDefinitions definitions;
    // The table has four rows of damage types and three columns of armour.
    for (int d = 0; d < 4; ++d) {
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(definitions.GetDamagePercent(d, a), 0) << d << "," << a;
        }
    }
    definitions.SetWeaponArmourRules(1, 2, 150);
    EXPECT_EQ(definitions.GetDamagePercent(1, 2), 150);
    EXPECT_EQ(definitions.GetDamagePercent(2, 2), 0);
    // The cells lie row by row, three to a row, so damage type 1 against armour 2 is cell 1 * 3 +
    // 2 = 5.
    EXPECT_EQ(definitions.damageTable.percent[1 * 3 + 2], 150);
}

TEST(WorldDefinitions, DamageRulesOutsideTheTableAreIgnored)
{
    CWorldDefinitions definitions;
    // The last valid pair, cell 3 * 3 + 2 = 11, so the highest row and column are shown to be
    // accepted.
    definitions.SetWeaponArmourRules(3, 2, 77);
    const SDamageTable before = definitions.damageTable;
    definitions.SetWeaponArmourRules(4, 0, 99);
    // Each index needs its own check: the pair (0, 3) works out to cell 3, which exists but
    // belongs to the pair (1, 0). The pair (4, 0) gives cell 12, one past the end.
    definitions.SetWeaponArmourRules(0, 3, 99);
    definitions.SetWeaponArmourRules(255, 255, 99);
    EXPECT_EQ(definitions.damageTable.percent, before.percent);
    EXPECT_EQ(definitions.GetDamagePercent(4, 0), 0);
    EXPECT_EQ(definitions.GetDamagePercent(0, 3), 0);
    EXPECT_EQ(definitions.GetDamagePercent(3, 2), 77);
}

TEST(WorldDefinitions, EffectDamagePercentFollowsTheEffectsDamageType)
{
    CWorldDefinitions definitions;
    for (int a = 0; a < 3; ++a) {
        // Fills row 2 with 10, 11 and 12, so a look-up that mixes up the armour columns gives a
        // wrong number.
        definitions.SetWeaponArmourRules(2, a, static_cast<std::uint8_t>(10 + a));
    }
    // A decoy in row 0, used by the loop at the end of this test.
    definitions.SetWeaponArmourRules(0, 1, 55);
    SWeaponEffect* effect = definitions.NewWeaponEffectDef();
    effect->effectType = CWorldDefinitions::kBlastEffect;
    effect->damageType = 2;
    ASSERT_TRUE(definitions.SetWeaponEffectDefinition(effect));
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(definitions.GetEffectDamagePercent(5, a), definitions.GetDamagePercent(2, a)) << a;
        EXPECT_EQ(definitions.GetEffectDamagePercent(5, a), 10 + a);
    }
    // Slots outside the table and damage types outside the table do no damage.
    EXPECT_EQ(definitions.GetEffectDamagePercent(7, 1), 0);
    EXPECT_EQ(definitions.GetEffectDamagePercent(-1, 1), 0);
    // Row 0 has a percent for armour 1: a type that only its low byte would put there stays outside.
    for (const std::int32_t damageType : {9, 256, 257, -256, -1}) {
        effect->damageType = damageType;
        // The table holds a copy, so changing the scratch record alone would have no effect on the
        // look-up; it must be stored again each time.
        definitions.SetWeaponEffectDefinition(effect);
        EXPECT_EQ(definitions.GetEffectDamagePercent(5, 1), 0) << damageType;
    }
}

TEST(WorldDefinitions, StoreReplacesTheWholeSlotItsTypeNamesAndNothingElse)
{
    CWorldDefinitions definitions;
    // Kept across both stores: holders may point into the table, so a store has to overwrite the
    // slot and must not move it.
    const SVehicleDefinition* slot4 = &definitions.vehicleDefs[4];
    SVehicleDefinition* record = definitions.NewVehicleDef();
    record->vehicleClass = 4;
    record->strModelPath = "korvath.oxs";
    record->fMaxSpeed = 12.0f;
    ASSERT_TRUE(definitions.SetVehicleDefinition(record));
    EXPECT_EQ(slot4->strModelPath, "korvath.oxs");
    EXPECT_EQ(slot4->fMaxSpeed, 12.0f);
    for (int i = 0; i < 6; ++i) {
        if (i != 4) {
            EXPECT_TRUE(definitions.vehicleDefs[i].strModelPath.empty()) << i;
        }
    }

    // The same scratch record comes back emptied. The model path and speed set for the first store
    // are gone from it, and so the second store clears them in the slot too.
    record = definitions.NewVehicleDef();
    record->vehicleClass = 4;
    record->strEngineSound = "engine.wav";
    ASSERT_TRUE(definitions.SetVehicleDefinition(record));
    // A holder of the slot sees the new record, and nothing of the old one is left.
    EXPECT_EQ(slot4->strEngineSound, "engine.wav");
    EXPECT_TRUE(slot4->strModelPath.empty());
    EXPECT_EQ(slot4->fMaxSpeed, 0.0f);
    // The scratch record is a copy source only.
    record->strEngineSound = "changed.wav";
    EXPECT_EQ(slot4->strEngineSound, "engine.wav");
}

// Stores a record of one kind at each slot; true for the slots the store took.
template <typename Record, typename Store>
std::vector<int> SlotsTaken(CWorldDefinitions& definitions, int Record::*slotField, Store store)
{
    std::vector<int> taken;
    // The numbers lie on and around the ends of the tables: 6, 7, 8 and 92 are the first slots
    // outside the tables of six, seven, eight and 92 records. The negative ones must be refused as
    // well.
    for (int slot : {-1, 0, 3, 5, 6, 7, 8, 91, 92, 1000, INT32_MIN}) {
        Record record;
        // Marks the record as stored; CountStored takes a slot with an empty model path to be
        // unused.
        record.strModelPath = "model";
        record.*slotField = slot;
        if ((definitions.*store)(&record)) {
            taken.push_back(slot);
        }
    }
    return taken;
}

template <typename Record> int CountStored(const std::vector<Record>& table)
{
    int count = 0;
    for (const Record& record : table) {
        count += record.strModelPath.empty() ? 0 : 1;
    }
    return count;
}

TEST(WorldDefinitions, StoresAtSlotsOutsideTheirTablesAreRefused)
{
    CWorldDefinitions definitions;
    using V = std::vector<int>;
    // The vehicle table has six slots, so 5 is the last one taken and 6 is refused.
    EXPECT_EQ(SlotsTaken(definitions, &SVehicleDefinition::vehicleClass, &CWorldDefinitions::SetVehicleDefinition),
              V({0, 3, 5}));
    EXPECT_EQ(SlotsTaken(definitions, &SWeaponDefinition::weaponType, &CWorldDefinitions::SetWeaponDefinition),
              V({0, 3, 5, 6, 7}));
    EXPECT_EQ(SlotsTaken(definitions, &SWeaponEffect::effectType, &CWorldDefinitions::SetWeaponEffectDefinition),
              V({0, 3, 5, 6}));
    // With four spawn slots, 5 is already outside, which leaves 0 and 3.
    EXPECT_EQ(SlotsTaken(definitions, &SSpawnDefinition::spawnType, &CWorldDefinitions::SetSpawnDefinition), V({0, 3}));
    EXPECT_EQ(SlotsTaken(definitions, &SObstacleDefinition::obstacleType, &CWorldDefinitions::SetObstacleDefinition),
              V({0, 3, 5, 6, 7, 8, 91}));
    // Nothing else was written and no table grew.
    EXPECT_EQ(definitions.vehicleDefs.size(), 6u);
    // Equals the number of slots taken above. A refused record written to some unused slot would
    // raise the count.
    EXPECT_EQ(CountStored(definitions.vehicleDefs), 3);
    EXPECT_EQ(definitions.weaponDefs.size(), 8u);
    EXPECT_EQ(CountStored(definitions.weaponDefs), 5);
    EXPECT_EQ(definitions.weaponEffects.size(), 7u);
    EXPECT_EQ(CountStored(definitions.weaponEffects), 4);
    EXPECT_EQ(definitions.spawnDefs.size(), 4u);
    EXPECT_EQ(CountStored(definitions.spawnDefs), 2);
    EXPECT_EQ(definitions.obstacleDefs.size(), 92u);
    EXPECT_EQ(CountStored(definitions.obstacleDefs), 7);

    // A null record is refused by each of the six stores and is not dereferenced.
    EXPECT_FALSE(definitions.SetVehicleDefinition(nullptr));
    EXPECT_FALSE(definitions.SetWeaponDefinition(nullptr));
    EXPECT_FALSE(definitions.SetWeaponEffectDefinition(nullptr));
    EXPECT_FALSE(definitions.SetSpawnDefinition(nullptr));
    EXPECT_FALSE(definitions.SetObstacleDefinition(nullptr));
    EXPECT_FALSE(definitions.SetKorvathDefinition(nullptr));
}

TEST(WorldDefinitions, ScratchRecordIsOneRecordResetByEachNew)
{
    CWorldDefinitions definitions;
    SWeaponDefinition* first = definitions.NewWeaponDef();
    first->strModelPath = "gun.oxs";
    first->iAmmo = 40;
    // Resets the record that first still points to, so a caller has to store a weapon before
    // asking for the next one.
    SWeaponDefinition* second = definitions.NewWeaponDef();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->strModelPath.empty());
    EXPECT_EQ(first->iAmmo, 0);
    EXPECT_EQ(definitions.NewSpawnDef(), definitions.NewSpawnDef());
    EXPECT_EQ(definitions.NewObstacleDef(), definitions.NewObstacleDef());
}

TEST(WorldDefinitions, KorvathRecordIsCopiedWithItsMountsAndNewEmptiesOnlyTheScratch)
{
    CWorldDefinitions definitions;
    SKorvathDefinition* scratch = definitions.NewKorvathDef();
    scratch->strRadarModelPath = "radar.oxs";
    // The first pair holds the weapon type and the attach frame as floats. Both are cut toward
    // zero, so 4.9 becomes 4 and -1.5 becomes -1. The last two pairs are the lower and upper
    // limits of yaw and pitch.
    EXPECT_TRUE(scratch->AddWeapon(Vec2(4.9f, -1.5f), Vec3(1, 2, 3), Vec3(0, 90, 0), Vec2(-45, 45), Vec2(-10, 30)));
    ASSERT_TRUE(definitions.SetKorvathDefinition(scratch));
    // Added after the store: the stored record must still have one mount, which shows that the
    // mount list was copied and is not shared.
    scratch->AddWeapon(Vec2(5, 1), Vec3(), Vec3(), Vec2(), Vec2());

    ASSERT_EQ(definitions.korvathDef.weaponMounts.size(), 1u);
    const SKorvathWeaponMount& mount = definitions.korvathDef.weaponMounts[0];
    EXPECT_EQ(mount.weaponType, 4);
    EXPECT_EQ(mount.iAttachFrame, -1);
    EXPECT_EQ(mount.vOffset.z, 3.0f);
    EXPECT_EQ(mount.vRotation.y, 90.0f);
    EXPECT_EQ(mount.fYawMin, -45.0f);
    EXPECT_EQ(mount.fYawMax, 45.0f);
    EXPECT_EQ(mount.fPitchMin, -10.0f);
    EXPECT_EQ(mount.fPitchMax, 30.0f);
    EXPECT_EQ(definitions.korvathDef.strRadarModelPath, "radar.oxs");

    definitions.NewKorvathDef();
    EXPECT_TRUE(scratch->weaponMounts.empty());
    EXPECT_EQ(definitions.korvathDef.weaponMounts.size(), 1u);
}

TEST(WorldDefinitions, MountNumbersOfAnySizeStayDefined)
{
    SKorvathDefinition record;
    // Converting a float that is not a number or does not fit an int is undefined in C++, so such
    // values need handling before the cast. NaN has to give type 0; for the others only the
    // mount's presence is checked.
    record.AddWeapon(Vec2(NAN, 1e30f), Vec3(), Vec3(), Vec2(), Vec2());
    record.AddWeapon(Vec2(-1e30f, INFINITY), Vec3(), Vec3(), Vec2(), Vec2());
    ASSERT_EQ(record.weaponMounts.size(), 2u);
    EXPECT_EQ(record.weaponMounts[0].weaponType, 0);
}

TEST(WorldDefinitions, TheProgramHasOneContainer)
{
    // Both calls must return the same object, so that definitions stored by one caller are seen by
    // another.
    EXPECT_EQ(&GetWorldDefinitions(), &GetWorldDefinitions());
    EXPECT_EQ(GetWorldDefinitions().obstacleDefs.size(), 92u);
}

}  // namespace

}  // namespace gd
