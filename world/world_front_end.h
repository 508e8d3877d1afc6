#pragma once

#include <string>

// What the world's entities ask of the player's front end, which sits beside or above the world and
// which it does not link: the camera views, the HUD's message line and the input's spawn key. The
// default shows nothing and follows no vehicle, so the world runs before the front end is wired in;
// the game installs the real one, tests install recorders.
namespace gd {

class CVehicle;

class CWorldFrontEnd {
public:
    virtual ~CWorldFrontEnd() = default;
    // The current camera view follows the vehicle.
    virtual bool ViewFollows(const CVehicle& /*vehicle*/) const { return false; }
    // The current view turns to look from behind its vehicle.
    virtual void AlignViewBehindTarget() {}
    virtual void SelectNextView() {}
    virtual void AddHudMessage(const std::string& /*text*/) {}
    // The input opens the spawn menu on the next key pressed after the world's spawnTime has passed 1 s.
    virtual void WaitForSpawnKey() {}
};

// The installed front end; the silent one until another is installed.
CWorldFrontEnd& GetWorldFrontEnd();
// Installs the front end (kept by pointer); null restores the silent one.
void SetWorldFrontEnd(CWorldFrontEnd* frontEnd);

}  // namespace gd
