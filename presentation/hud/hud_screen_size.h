#pragma once

// The pixel size of the screen the HUD last drew on, which the radar and the menus' end text read.
namespace gd {

struct SHudScreenSize {
    float fWidth = 1024.0f;
    float fHeight = 768.0f;
};

const SHudScreenSize& GetHudScreenSize();
void SetHudScreenSize(const SHudScreenSize& size);

}  // namespace gd
