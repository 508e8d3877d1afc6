#pragma once
// The sun's lens flare: four textured squares of 128 pixels along the line from the sun's place on the
// screen through the screen's centre, at the full offset, 0.6, 0.2 and -0.2 of it. It shows while the
// sun is in front of the camera, on the screen and not hidden from the camera by the ground, a building
// or an obstacle (the views' neighbour casts the ray). On a frame with a physics step no ray is cast
// and the flare keeps what the last ray found, though it still hides when the sun leaves the screen.
// The screen is the camera's raster, so the flare follows any window size.

#include <cstdint>

namespace ox {
struct Camera;
struct Light;
struct Texture;
}  // namespace ox

namespace gd {

class CLensFlare {
public:
    static constexpr int kElementCount = 4;
    static constexpr float kElementSize = 128.0f;
    static constexpr float kRayLength = 500.0f;

    CLensFlare() = default;
    CLensFlare(const CLensFlare&) = delete;
    CLensFlare& operator=(const CLensFlare&) = delete;

    // True when the flare was drawn. Nothing for a camera or sun missing. The first draw loads
    // "lens1.dds" to "lens4.dds" through the texture manager, so that a level that never shows the
    // flare (a test's, a server's) needs no flare textures.
    bool Render(ox::Camera* camera, ox::Light* sun);
    // The textures belong to the texture manager: nothing to give up.
    void Release() {}

    bool IsVisible() const { return m_bVisible; }

private:
    // Hides the flare; false, for the caller's answer.
    bool Hide();
    void LoadTextures();
    void Draw(float sunX, float sunY, float width, float height);

    ox::Texture* m_apTextures[kElementCount] = {};
    bool m_bTexturesLoaded = false;
    bool m_bVisible = false;
};

}  // namespace gd
