#pragma once

#include "base/number_coercion.h"

#include <luabind/luabind.hpp>
#include <luabind/tag_function.hpp>

#include <boost/optional.hpp>

#include <string>
#include <type_traits>

// How the program's records appear to scripts as read-write properties. A read gives the member's
// value (a copy that Lua owns for a value class such as Vec3). A write to a number or bool member
// never fails: whatever the script assigns is coerced to the member's type, the way the game has
// always treated its scripts. A string member takes only a string or a number, and a value-class
// member only an object of its class: there is nothing sensible to store for anything else, so the
// write is a script error (raised in Lua, naming the script's line, the record and the property) and
// the member keeps its value.
//
//   luabind::class_<SLevelDefinition> level("SLevelDefinition");
//   BindProperty<&SLevelDefinition::fGravity>(level, "fGravity");
//
// Value classes get their constructors from luabind::constructor<float, ...>: the number converters
// take arguments of Lua type number only, in exact count, so a numeric string does not match.
// Enumerations are plain numbers: luabind passes them as numbers and accepts a number, or a string
// that reads as one, truncated toward zero.
namespace gd {
namespace binding {

// The script class and property a write goes to, for its script errors.
struct SPropertyName {
    std::string record;
    std::string field;
};

// Lua's number conversion: a number, or a string that reads as one; 0 for anything else.
double ToNumber(const luabind::object& value);
// true unless nil or false (0 and the empty string are true).
bool ToTruth(const luabind::object& value);
// A string or a number as Lua writes it, up to its first zero byte; a script error for anything else.
std::string ToText(const luabind::object& value, const SPropertyName& name);
// The script error of a value-class member given something that is not an object of its class.
[[noreturn]] void RejectValueClassWrite(const luabind::object& value, const SPropertyName& name);

template <class Field> Field Coerce(const luabind::object& value, const SPropertyName& name)
{
    if constexpr (std::is_same<Field, bool>::value) {
        return ToTruth(value);
    } else if constexpr (std::is_floating_point<Field>::value) {
        return static_cast<Field>(ToNumber(value));
    } else if constexpr (std::is_integral<Field>::value) {
        return TruncateToLowBits<Field>(ToNumber(value));
    } else if constexpr (std::is_same<Field, std::string>::value) {
        return ToText(value, name);
    } else {
        // The class matcher lets nil through as "no object": it is refused before the cast.
        if (luabind::type(value) == LUA_TNIL) {
            RejectValueClassWrite(value, name);
        }
        const boost::optional<Field> assigned = luabind::object_cast_nothrow<Field>(value);
        if (!assigned) {
            RejectValueClassWrite(value, name);
        }
        return *assigned;
    }
}

template <class Member> struct MemberOf;
template <class Record, class Field> struct MemberOf<Field Record::*> {
    using RecordType = Record;
    using FieldType = Field;
};

template <auto Member> using RecordOf = typename MemberOf<decltype(Member)>::RecordType;
template <auto Member> using FieldOf = typename MemberOf<decltype(Member)>::FieldType;

template <auto Member> FieldOf<Member> ReadProperty(const RecordOf<Member>& record)
{
    return record.*Member;
}

template <auto Member>
void WriteProperty(RecordOf<Member>& record, const luabind::object& value, const SPropertyName& name)
{
    record.*Member = Coerce<FieldOf<Member>>(value, name);
}

}  // namespace binding

// Adds the member as a read-write property under the script name.
template <auto Member, class Class> Class& BindProperty(Class& scriptClass, const char* name)
{
    using Record = binding::RecordOf<Member>;
    const binding::SPropertyName property{scriptClass.name(), name};
    return scriptClass.property(name, &binding::ReadProperty<Member>,
                                luabind::tag_function<void(Record&, const luabind::object&)>(
                                    [property](Record& record, const luabind::object& value) {
                                        binding::WriteProperty<Member>(record, value, property);
                                    }));
}

// The entity base's name methods for a script class of an entity: bound on the class itself, since
// no script class names a base class.
template <class Entity> void SetEntityName(Entity& entity, const std::string& name)
{
    entity.SetName(name);
}

template <class Entity> std::string GetEntityName(const Entity& entity)
{
    return entity.GetName();
}

template <class Entity> luabind::class_<Entity>& BindEntityName(luabind::class_<Entity>& scriptClass)
{
    return scriptClass.def("SetName", &SetEntityName<Entity>).def("GetName", &GetEntityName<Entity>);
}

}  // namespace gd
