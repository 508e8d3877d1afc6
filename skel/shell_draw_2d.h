#pragma once

namespace ox {
struct Texture;
struct Vector2;
}  // namespace ox

// Two drawing helpers of the HUD and the menus.

// Draws the texture on the quad of screen points p0 to p3 as one immediate-mode 2D triangle strip in
// that order, with texture coordinates p0 (0, 1), p1 (1, 1), p2 (0, 0), p3 (1, 0): p2 takes the
// picture's top-left corner. The vertices lie at the engine's near screen depth with the given
// reciprocal depth, in opaque white. Binds the texture's raster with clamped addressing and Gouraud
// shading and leaves those states so. Nothing for a null texture.
void DrawQuad2D(const ox::Vector2& p0, const ox::Vector2& p1, const ox::Vector2& p2, const ox::Vector2& p3,
                ox::Texture* texture, float reciprocalZ);

// Rotates (x, y) by the angle in radians, anticlockwise for y upwards, in place; returns the new y. At
// a quarter or three quarters of a turn the cosine, and at none, a half or a whole turn the sine, is
// exactly 0 (the angles as 32-bit floats), so that such turns leave no rounding error behind.
float RotateVector2D(float* x, float* y, float angle);
