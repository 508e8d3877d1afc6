#pragma once
// The process's weapon and weapon-effect definitions as a fixture found them, put back when the fixture
// goes: after its TearDown, once the weapons and missiles that point into them are gone.

#include "world/world_definitions.h"

#include <vector>

namespace gd {

class CSavedWeaponDefinitions {
public:
    CSavedWeaponDefinitions()
        : m_weapons(GetWorldDefinitions().weaponDefs), m_effects(GetWorldDefinitions().weaponEffects)
    {
    }
    ~CSavedWeaponDefinitions()
    {
        CWorldDefinitions& definitions = GetWorldDefinitions();
        definitions.weaponDefs = m_weapons;
        definitions.weaponEffects = m_effects;
    }
    CSavedWeaponDefinitions(const CSavedWeaponDefinitions&) = delete;
    CSavedWeaponDefinitions& operator=(const CSavedWeaponDefinitions&) = delete;

private:
    std::vector<SWeaponDefinition> m_weapons;
    std::vector<SWeaponEffect> m_effects;
};

}  // namespace gd
