/*
 * Carries out the HUD's drawing requests with the engine, its 2D toolkit and the texture manager.
 * The HUD's camera owns its frame but borrows its rasters: CreateCamera makes it, AttachCamera
 * lends it the view's buffers, and DestroyCamera drops them before the camera goes. Overlay
 * drawing runs between a successful BeginOverlay and EndOverlay, with PushPixelTransform and
 * PopTransform paired inside.
 */
#include "presentation/hud/hud_painter.h"

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/frame.h"
#include "engine/core/raster.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/transform2d.h"
#include "engine/world/world_membership.h"
#include "presentation/hud/pixel_units_2d.h"
#include "presentation/textures/texture_manager.h"
#include "skel/shell_draw_2d.h"
#include "skel/shell_immediate_2d.h"

namespace gd {

namespace {

constexpr float kNearClip = 0.1f;
constexpr float kFarClip = 1000.0f;
// Keeps a 4:3 shape: 0.5 to 0.375.
const ox::Vector2 kViewWindow{0.5f, 0.375f};

}  // namespace

ox::Texture* CHudPainter::GetTexture(const std::string& name)
{
    return GetTextureManager().GetTexture(name);
}

ox::Font2D* CHudPainter::ReadFont(const char* name)
{
    return ox::Font2DRead(name);
}

void CHudPainter::DestroyFont(ox::Font2D* font)
{
    ox::Font2DDestroy(font);
}

ox::Brush2D* CHudPainter::CreateWhiteBrush()
{
    ox::Brush2D* brush = ox::Brush2DCreate();
    if (brush) {
        const ox::Brush2DRGBA white{255, 255, 255, 255};
        ox::Brush2DSetRGBA(brush, &white, &white, &white, &white);
    }
    return brush;
}

void CHudPainter::DestroyBrush(ox::Brush2D* brush)
{
    ox::Brush2DDestroy(brush);
}

ox::Camera* CHudPainter::CreateCamera(ox::World* world)
{
    ox::Camera* camera = ox::CameraCreate();
    if (!camera) {
        return nullptr;
    }
    ox::Frame* frame = ox::FrameCreate();
    if (!frame) {
        // The camera is not yet in a world here, so destroying it is all the cleanup needed.
        ox::CameraDestroy(camera);
        return nullptr;
    }
    ox::FramedObjectSetFrame(&camera->object, frame);
    ox::CameraSetNearClipPlane(camera, kNearClip);
    ox::CameraSetFarClipPlane(camera, kFarClip);
    ox::CameraSetViewWindow(camera, &kViewWindow);
    if (world) {
        ox::WorldAddCamera(world, camera);
    }
    return camera;
}

void CHudPainter::DestroyCamera(ox::Camera* camera, ox::World* world)
{
    // Undoes CreateCamera in reverse, so world must be the one given there, or null if there was
    // none.
    if (world) {
        ox::WorldRemoveCamera(world, camera);
    }
    ox::Frame* frame = ox::CameraGetFrame(camera);
    // Detached before it is destroyed, so the camera does not point to a dead frame.
    ox::FramedObjectSetFrame(&camera->object, nullptr);
    if (frame) {
        ox::FrameDestroy(frame);
    }
    // The rasters are the view camera's, which keeps them.
    camera->frameBuffer = nullptr;
    camera->depthBuffer = nullptr;
    ox::CameraDestroy(camera);
}

void CHudPainter::AttachCamera(ox::Camera* camera, ox::Camera* view)
{
    camera->frameBuffer = view->frameBuffer;
    camera->depthBuffer = view->depthBuffer;
    // The 2D toolkit draws through a current camera of its own, which can be set only while the
    // toolkit is open.
    if (ox::Toolkit2DIsOpen()) {
        ox::Toolkit2DSetCamera(camera);
    }
}

bool CHudPainter::BeginOverlay(ox::Camera* camera)
{
    // False for a null camera or a failed update; EndOverlay must then not be called.
    return camera && ox::CameraBeginUpdate(camera);
}

void CHudPainter::EndOverlay(ox::Camera* camera)
{
    ox::CameraEndUpdate(camera);
}

bool CHudPainter::PushPixelTransform()
{
    return PushPixelUnits2D();
}

void CHudPainter::PopTransform()
{
    ox::Transform2DPop();
}

void CHudPainter::Quad(const HudQuad& corners, ox::Texture* texture, float reciprocalZ)
{
    DrawQuad2D(corners[0], corners[1], corners[2], corners[3], texture, reciprocalZ);
}

void CHudPainter::SetState(ox::EngineRenderState state, std::uintptr_t value)
{
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    // A device that offers no state function is left as it is.
    if (device.setRenderState) {
        device.setRenderState(state, ShellRenderStateValue(value));
    }
}

float CHudPainter::FontHeight(const ox::Font2D* font)
{
    return ox::Font2DGetHeight(font);
}

float CHudPainter::TextWidth(const ox::Font2D* font, const std::string& text, float height)
{
    return ox::Font2DGetStringWidth(font, text.c_str(), height);
}

void CHudPainter::Text(ox::Font2D* font, const std::string& text, float height, float x, float y,
                       const SHudColour& colour, ox::Brush2D* brush)
{
    // Brush creation can fail and leave null; the text is then left out.
    if (!brush) {
        return;
    }
    const ox::Brush2DRGBA corner{colour.r, colour.g, colour.b, colour.a};
    // The HUD passes the same brush for all its text, so the colour is set anew on each call.
    // Equal corners give an even colour without a gradient.
    ox::Brush2DSetRGBA(brush, &corner, &corner, &corner, &corner);
    float position[2] = {x, y};
    ox::Font2DShow(font, text.c_str(), height, position, brush);
}

CHudPainter& GetEnginePainter()
{
    // Built on the first call, so a CHud constructed during static initialisation can already take
    // its address.
    static CHudPainter painter;
    return painter;
}

}  // namespace gd
