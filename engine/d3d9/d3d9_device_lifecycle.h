#pragma once
// Open, start, finish start, stop and close of the driver (requests 0, 2, 17, 3 and 1).

namespace ox {

// in: pointer to the window handle (the engine's open parameters start with it).
int D3D9DeviceOpen(void* in);
int D3D9DeviceClose();
// Creates the device and everything that lives with it; any failure undoes the start.
int D3D9DeviceStart();
int D3D9DeviceFinishStart();
int D3D9DeviceStop();

}  // namespace ox
