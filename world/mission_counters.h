#pragma once

// The mission counters live in the level scripts; the program reads and writes them only through
// their global script functions. A missing function or a script error there ends the program as every
// program-to-script call does. The setters take values from the network: a value that is not a finite
// number is refused and calls nothing. A client's level ends as the host's mission did: once given the
// host's counters it asks the script to apply the mission's own end rules to them.
namespace gd {

int GetTankersRescued();
int GetTankersLost();
int GetFuelDepotsDestroyed();
void SetReinforcePoints(double points);
void SetTankersRescued(double count);
void SetTankersLost(double count);
void SetFuelDepotsDestroyed(double count);
// The script's "CheckMissionEnd": the level ends when its counters call for it, once.
void CheckMissionEnd();

}  // namespace gd
