#pragma once

// The seams the game fills in, the one place where the lower layers meet what sits above them: the
// script host's registration of the game's classes, the configuration's calls into the script host
// and the input, the input's menus, world and AI debug keys, the world's multiplayer facade and game, the
// views' world, the game's state and the entities' places as the audio system reads them, and the loading
// frames and frame rate the world shows. The game object installs the AI manager and the camera manager
// itself, as it makes them.
namespace gd {

// Installs them; called again, it installs the same ones.
void InstallGameWiring();

}  // namespace gd
