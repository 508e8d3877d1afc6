#pragma once

#include "base/key_action.h"
#include "base/neighbour.h"

#include <string>

// What the world asks of the game, which sits above it: the end of a game, the name of the key bound
// to an action and the wait for the spawn key. It is a neighbour interface (base/neighbour.h) whose default
// does nothing and knows no key; the game installs its own, tests install recorders.
namespace gd {

class CWorldGame {
public:
    static constexpr SNeighbourName kNeighbour{"world game"};
    virtual ~CWorldGame() = default;
    // The game's ending state with its countdown; nothing when no game runs or it is ending already.
    virtual void EndGame(bool /*immediate*/, float /*countdown*/) {}
    // Empty when the action is unbound.
    virtual std::string GetActionKeyName(EKeyAction /*action*/) const { return {}; }
    // The input opens the spawn menu on the next key pressed after the world's spawnTime has passed
    // kSpawnMenuDelaySeconds.
    virtual void WaitForSpawnKey() {}
};

// The installed game; the do-nothing one, reported once, until another is installed.
CWorldGame& GetWorldGame();
// Null while none is installed; never reports.
CWorldGame* GetInstalledWorldGame();
// Installs the game (kept by pointer); null removes it.
void SetWorldGame(CWorldGame* game);

}  // namespace gd
