/*
 * Allocates the text's length plus one byte, so that the copy takes the terminator along; the text
 * must not be null, and an empty one gives a one-byte copy.
 */
#include "engine/toolkit2d/text_copy.h"

#include <cstring>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

char* Toolkit2DCopyText(const char* text)
{
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryAlloc(length + 1, kHintToolkit2DRecord));
    if (copy == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace ox
