#pragma once
// The stencil shadow pass: the light the volumes are cast from, the two depth-fail passes that count
// the volumes into the stencil buffer and the quad that darkens every counted pixel.

namespace ox {
struct Camera;
struct Light;
}  // namespace ox

namespace gd {

// Colour of the darkening quad: black at alpha 96.
constexpr unsigned kShadowQuadColour = 0x60000000u;

void ShadowInitScreenQuad();
// The light whose frame's at axis is the direction the volumes are cast in.
void ShadowSetLight(ox::Light* light);
// Null until the world sets it.
ox::Light* ShadowGetLight();
// Depth-fail counting: the first pass counts one winding of the volumes' faces hidden by the scene
// up, the second the other winding down.
void ShadowBeginStencilPass();
void ShadowSecondStencilPass();
// Darkens the shadowed pixels of the camera's whole raster.
void ShadowDrawScreenQuad(ox::Camera* camera);

}  // namespace gd
