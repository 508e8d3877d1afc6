/*
 * Keeps one shared size, which the setter overwrites and the getter exposes by reference.
 */
#include "presentation/hud/hud_screen_size.h"

namespace gd {

namespace {

SHudScreenSize g_size;

}  // namespace

const SHudScreenSize& GetHudScreenSize()
{
    return g_size;
}

void SetHudScreenSize(const SHudScreenSize& size)
{
    g_size = size;
}

}  // namespace gd
