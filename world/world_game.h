#pragma once

#include "base/key_action.h"

#include <string>

// What the world asks of the game, which sits above it: the end of a game, the name of the key bound
// to an action and the wait for the spawn key. The default does nothing and knows no key, so the world runs
// before the game is wired in; the game installs its own, tests install recorders.
namespace gd {

class CWorldGame {
public:
    virtual ~CWorldGame() = default;
    // The game's ending state with its countdown; nothing when no game runs or it is ending already.
    virtual void EndGame(bool /*immediate*/, float /*countdown*/) {}
    // Empty when the action is unbound.
    virtual std::string GetActionKeyName(EKeyAction /*action*/) const { return {}; }
    // The input opens the spawn menu on the next key pressed after the world's spawnTime has passed 1 s.
    virtual void WaitForSpawnKey() {}
};

// The installed game; the do-nothing one until another is installed.
CWorldGame& GetWorldGame();
// Installs the game (kept by pointer); null restores the do-nothing one.
void SetWorldGame(CWorldGame* game);

}  // namespace gd
