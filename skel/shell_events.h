#pragma once

#include <cstdint>

// The numbered application events the shell raises, and their argument records.
enum EShellEvent : std::int32_t {
    kEventClientSize = 0,
    kEventArgumentAfterStart = 1,
    kEventFileToLoad = 2,
    kEventEngineInitialised = 3,
    kEventPluginsAttached = 4,
    kEventLeftButtonDown = 5,
    kEventLeftButtonUp = 6,
    kEventMouseMove = 7,
    kEventMouseWheel = 8,
    kEventAttachPlugins = 9,
    kEventRegisterImageReaders = 10,
    kEventRightButtonDown = 11,
    kEventRightButtonUp = 12,
    kEventStart = 13,
    kEventStop = 14,
    kEventSelectDevice = 15,
    kEventInitialise = 16,
    kEventTerminate = 17,
    kEventIdleFrame = 18,
    kEventKeyDown = 19,
    kEventKeyUp = 20,
    kEventQuitRequest = 21,
    kEventArgumentBeforeStart = 28,
    kEventActivationChanged = 29,
    kEventMemoryFunctions = 30,
};

// Results of a handler and of the dispatcher.
enum EShellResult : std::int32_t {
    kShellFailed = 0,
    kShellHandled = 1,
    kShellNotHandled = 2,
};

struct SShellRect {  // event 0
    std::int32_t x, y, width, height;
};

struct SShellKey {          // events 19, 20
    std::int32_t keyIndex;  // scan code, plus 128 for an extended key
    std::int32_t keyCode;   // shell key code
};

struct SShellMouseButton {  // events 5, 11
    float x, y;
    std::uint8_t shift;
    std::uint8_t control;
};

struct SShellMouseMove {  // event 7
    float x, y, dx, dy;
};

struct SShellMouseWheel {  // event 8
    std::int32_t forward;
};
