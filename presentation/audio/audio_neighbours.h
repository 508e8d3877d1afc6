#pragma once

#include "base/entity.h"
#include "base/neighbour.h"
#include "base/vectors.h"

// What the audio system asks of the game around it, which presentation does not link: where the entity
// a sound follows stands, and which way of playing the game is in. They are neighbour interfaces
// (base/neighbour.h) whose defaults answer as if there were no world (an entity at the origin) and no
// game running; the world and the game install the real ones, tests install their own.
namespace gd {

class CAudioEntities {
public:
    static constexpr SNeighbourName kNeighbour{"audio entities"};
    virtual ~CAudioEntities() = default;
    // The entity is the static entity a sound follows.
    virtual Vec3 GetEntityPosition(const CEntity& /*entity*/) const { return Vec3(); }
};

class CAudioGame {
public:
    static constexpr SNeighbourName kNeighbour{"audio game"};
    virtual ~CAudioGame() = default;
    // A single-player game: its sounds pause while the menus are open.
    virtual bool IsSinglePlayer() const { return false; }
    // The game is ending: sounds keep what they have until the level goes.
    virtual bool IsEnding() const { return false; }
};

// The neighbours the audio system asks; an empty record installs none.
struct SAudioNeighbours {
    CNeighbour<CAudioEntities> pEntities;
    CNeighbour<CAudioGame> pGame;
};

// The installed neighbours; none until the world and the game install them.
SAudioNeighbours& GetAudioNeighbours();

}  // namespace gd
