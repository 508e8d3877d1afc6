#pragma once

// The mission counters live in the level scripts; the program reads and writes them only through
// their global script functions. A missing function or a script error there ends the program as every
// program-to-script call does. The setters take values from the network: a value that is not a finite
// number is refused and calls nothing.
namespace gd {

int GetTankersRescued();
int GetTankersLost();
int GetFuelDepotsDestroyed();
void SetReinforcePoints(double points);
void SetTankersRescued(double count);
void SetTankersLost(double count);
void SetFuelDepotsDestroyed(double count);

}  // namespace gd
