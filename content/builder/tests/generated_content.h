#pragma once
// The sample content, generated once per test run by contentgen (Wayforge included) into a folder of
// the build tree before any test that reads it; each test program works on a copy of its own.

#include <string>

namespace content::testing {

// The test run's generation, ending in "/". Tests only read it: a change would show in every later test.
const std::string& SharedFolder();
// This test program's copy of it, ending in "/", which a test may change (the game's scripts copied in,
// the texture dictionary left behind); fails the calling test when the content is missing.
const std::string& GeneratedFolder();
// Generates the content again, in this process, into a fresh folder and gives its path (removed at the
// end of the program); empty, failing the calling test, when the generation failed.
std::string GenerateAgain();

}  // namespace content::testing
