#pragma once

#include "skel/shell_services_charset.h"

#include <cstdint>

// Values in the form the engine's render states and immediate-mode 2D vertices take them.

// A number carried in a render state's pointer.
inline void* ShellRenderStateValue(std::uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// A vertex colour: alpha in the top byte, then red, green, blue.
inline std::uint32_t ShellVertexColour(const SShellColour& colour)
{
    return static_cast<std::uint32_t>(colour.alpha) << 24 | static_cast<std::uint32_t>(colour.red) << 16 |
           static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
}
