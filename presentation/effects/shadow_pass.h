#pragma once
// Stand-in for the stencil shadow pass until the shadows issue of the next wave draws it: the light
// and the screen quad are recorded, the pass's steps counted, and nothing is drawn.

namespace ox {
struct Camera;
struct Light;
}  // namespace ox

namespace gd {

// The steps of the pass asked for since the start of the program.
struct SShadowPassCounts {
    int firstPasses = 0;
    int secondPasses = 0;
    int screenQuads = 0;
};

void ShadowInitScreenQuad();
// The light whose shadows the volumes cast.
void ShadowSetLight(ox::Light* light);
void ShadowBeginStencilPass();
void ShadowSecondStencilPass();
// Darkens the shadowed pixels of the camera's picture.
void ShadowDrawScreenQuad(ox::Camera* camera);
const SShadowPassCounts& GetShadowPassCounts();

}  // namespace gd
