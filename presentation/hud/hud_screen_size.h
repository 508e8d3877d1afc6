#pragma once

// The pixel size of the screen the HUD last drew on, which the menus' end text reads.
namespace gd {

// 0 by 0 until the HUD has drawn a frame.
struct SHudScreenSize {
    float fWidth = 0.0f;
    float fHeight = 0.0f;
};

const SHudScreenSize& GetHudScreenSize();
void SetHudScreenSize(const SHudScreenSize& size);

}  // namespace gd
