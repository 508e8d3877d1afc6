#pragma once

// What a bound key or mouse button does. The numbers are stored in the key-binding files and pass
// to and from scripts as plain numbers, so they never change.
namespace gd {

enum EKeyAction : int {
    kKeyActionNone = 0,
    kKeyActionForward = 1,
    kKeyActionStop = 2,
    kKeyActionLeft = 3,
    kKeyActionRight = 4,
    kKeyActionFire = 5,
    kKeyActionEquipment = 6,
    kKeyActionShowMap = 7,
    kKeyActionTurbo = 8,
    kKeyActionSuicide = 9,
    kKeyActionObjective = 10,
};

}  // namespace gd
