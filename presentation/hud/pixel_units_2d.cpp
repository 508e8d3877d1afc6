/*
 * Sets up pixel units by starting from the identity, then moving to the camera's origin and
 * scaling by its pixel step.
 */
#include "presentation/hud/pixel_units_2d.h"

#include "engine/core/vector_types.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/transform2d.h"

namespace gd {

bool PushPixelUnits2D()
{
    if (ox::Transform2DPush() == 0) {
        return false;
    }
    ox::Transform2DSetIdentity();
    ox::Vector2 px{};
    ox::Vector2 py{};
    ox::Vector2 origin{};
    if (ox::Toolkit2DGetPixelStep(&px, &py, &origin) == 0) {
        // Undoes the push above, so the stack is balanced on failure.
        ox::Transform2DPop();
        return false;
    }
    ox::Transform2DTranslate(origin.x, origin.y);
    ox::Transform2DScale(px.x, py.y);
    return true;
}

}  // namespace gd
