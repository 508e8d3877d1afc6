#pragma once
// The sample content, generated once per test program into a folder of its own by the same code the
// stage target runs (Wayforge included), and removed at the end.

#include <string>

namespace content::testing {

// The run folder with the generated content, ending in "/"; fails the calling test when the generation
// failed.
const std::string& GeneratedFolder();
// Generates the content again into a fresh folder and gives its path (removed with the first).
std::string GenerateAgain();

}  // namespace content::testing
