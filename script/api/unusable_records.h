#pragma once

#include "script/field_errors.h"
#include "world/definition_checks.h"

#include <lua.hpp>

#include <optional>
#include <string>

// The stores of the records the physics takes its numbers from refuse one it cannot take: a script
// error that names the line storing it, the record and the field, raised before the record reaches the
// program.
namespace gd {

// Nothing for null or a usable record; `which` says which record of its kind it is ("of vehicleClass 4").
template <class Record>
void RefuseUnusableRecord(lua_State* state, const Record* record, const char* scriptClass, const std::string& which)
{
    if (!record) {
        return;
    }
    if (const std::optional<SUnusableField> unusable = FindUnusableField(*record)) {
        RaiseFieldError(state, scriptClass, unusable->field, which + unusable->problem);
    }
}

}  // namespace gd
