#pragma once

// ODE is open for the life of a level: opened by the physics' initialise message, closed by its
// shut-down message. Opening sends ODE's error and debug reports (its failed argument checks and
// assertions) to the fatal-error sink and its messages (the solver's complaints, such as a system of
// contacts it could not solve) to the debugger output as warnings, and registers the terrain class,
// which ODE forgets at every close.
namespace gd {

// False when ODE cannot be opened for this thread; nothing is left open then.
bool OpenOde();
void CloseOde();
// The messages ODE has sent since the program started.
long OdeMessageCount();

}  // namespace gd
