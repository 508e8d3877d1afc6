#pragma once
// The toolkit's pass-through hook on the end-update function of the cameras it draws into. Each
// camera is hooked once and keeps its own previous function, so that cameras used in turn (the
// menus' and the HUD's) never take one another's function, nor the hook itself, as their own.

namespace ox {

struct Camera;

// Installs the hook unless the camera already carries it.
void CameraEndHookInstall(Camera* camera);
// 1 when the camera's end-update function is the hook.
int CameraEndHookIsInstalled(const Camera* camera);

}  // namespace ox
