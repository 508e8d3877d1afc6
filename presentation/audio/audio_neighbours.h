#pragma once

#include "base/entity.h"
#include "base/vectors.h"

// What the audio system asks of the game around it, which presentation does not link: where the entity
// a sound follows stands, and which way of playing the game is in. The defaults answer as if there
// were no world (an entity at the origin) and no game running, so the audio system works before the
// others are wired in; the world and the game install the real ones, tests install their own.
namespace gd {

class CAudioEntities {
public:
    virtual ~CAudioEntities() = default;
    // The entity is the static entity a sound follows.
    virtual Vec3 GetEntityPosition(const CEntity& /*entity*/) const { return Vec3(); }
};

class CAudioGame {
public:
    virtual ~CAudioGame() = default;
    // A single-player game: its sounds pause while the menus are open.
    virtual bool IsSinglePlayer() const { return false; }
    // The game is ending: sounds keep what they have until the level goes.
    virtual bool IsEnding() const { return false; }
};

// The neighbours the audio system asks; never null.
struct SAudioNeighbours {
    CAudioEntities* pEntities;
    CAudioGame* pGame;
};

// The installed neighbours; the default ones until others are installed.
SAudioNeighbours& GetAudioNeighbours();
// The default neighbours, to restore.
SAudioNeighbours DefaultAudioNeighbours();

}  // namespace gd
