#pragma once
// A copy of a zero-terminated text in engine memory under the toolkit's hint.

namespace ox {

// Null, with the out-of-memory error, when memory ran out.
char* Toolkit2DCopyText(const char* text);

}  // namespace ox
