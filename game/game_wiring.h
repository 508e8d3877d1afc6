#pragma once

// The seams the game fills in, the one place where the lower layers meet what sits above them: the
// script host's registration of the game's classes, the configuration's calls into the script host
// and the input, the input's AI debug keys, the world's multiplayer facade, and the game's state as the audio system
// reads it, and the loading frames and frame rate the world shows.
namespace gd {

// Installs them; called again, it installs the same ones.
void InstallGameWiring();

}  // namespace gd
