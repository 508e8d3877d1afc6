/*
 * Projects the sun onto the screen, decides whether it can be seen and draws the flare there.
 * Render makes the cheap tests first and casts the ray last; the visible flag carries the ray's
 * answer over frames with a physics step. Draw runs only after the tests have passed and loads the
 * textures on first use.
 */
#include "presentation/effects/lens_flare.h"

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/core/vector.h"
#include "engine/world/light.h"
#include "presentation/cameras/camera_neighbours.h"
#include "presentation/textures/texture_manager.h"

#include <string>

namespace gd {

namespace {

constexpr float kSunDistance = 1000000.0f;
constexpr float kElementShares[CLensFlare::kElementCount] = {1.0f, 0.6f, 0.2f, -0.2f};
// Screen-space vertices: near the front, half transparent white.
constexpr float kQuadDepth = 0.1f;
constexpr float kQuadReciprocalW = 10.0f;
constexpr std::uint32_t kQuadColour = 0x9fffffffu;
// Without a raster the screen is taken at the game's default size.
constexpr float kDefaultScreenWidth = 1024.0f;
constexpr float kDefaultScreenHeight = 768.0f;

}  // namespace

void CLensFlare::LoadTextures()
{
    for (int element = 0; element < kElementCount; ++element) {
        // File names count from 1: element 0 uses lens1.dds.
        m_apTextures[element] = GetTextureManager().GetTexture("lens" + std::to_string(element + 1) + ".dds");
    }
    // Set even if a texture was not found, so that the lookup is not repeated on each draw.
    m_bTexturesLoaded = true;
}

bool CLensFlare::Hide()
{
    m_bVisible = false;
    return false;
}

bool CLensFlare::Render(ox::Camera* camera, ox::Light* sun)
{
    ox::Frame* sunFrame = sun ? ox::LightGetFrame(sun) : nullptr;
    ox::Frame* cameraFrame = camera ? ox::CameraGetFrame(camera) : nullptr;
    if (!sunFrame || !cameraFrame) {
        return Hide();
    }
    const ox::Vector3 sunAxis = ox::FrameGetWorldMatrix(sunFrame)->at;
    // Only the light's direction counts. The sun stands far off against it: an axis of (0, -1, 0)
    // puts it at (0, 1000000, 0).
    const ox::Vector3 sunPlace{sunAxis.x * -kSunDistance, sunAxis.y * -kSunDistance, sunAxis.z * -kSunDistance};
    ox::Vector3 seen{};
    ox::Vector3TransformPoint(&seen, &sunPlace, &camera->viewMatrix);
    // At z = 0 the sun is level with the eye and has no place on the screen.
    if (!(seen.z > 0.0f)) {
        return Hide();
    }
    const CCameraWorld& world = GetCameraWorld();
    const bool stepped = world.SteppedThisFrame();
    // No ray may be cast on this frame, so a hidden flare has to wait for one without a step.
    if (stepped && !m_bVisible) {
        return false;
    }
    const ox::Raster* screen = camera->frameBuffer;
    const float width = screen ? static_cast<float>(screen->width) : kDefaultScreenWidth;
    const float height = screen ? static_cast<float>(screen->height) : kDefaultScreenHeight;
    // The view matrix leaves x / z and y / z running from 0 to 1 across the screen: (1, 2, 4) on
    // 1024 by 768 lands at (256, 384).
    const float sunX = seen.x / seen.z * width;
    const float sunY = seen.y / seen.z * height;
    // The negated form also hides the flare when a coordinate is not a number.
    if (!(sunX >= 0.0f && sunX <= width && sunY >= 0.0f && sunY <= height)) {
        return Hide();
    }
    if (!stepped) {
        const ox::Vector3& eye = ox::FrameGetWorldMatrix(cameraFrame)->pos;
        if (!world.IsRayClear(Vec3(eye.x, eye.y, eye.z), Vec3(-sunAxis.x, -sunAxis.y, -sunAxis.z), kRayLength)) {
            return Hide();
        }
    }
    Draw(sunX, sunY, width, height);
    m_bVisible = true;
    return true;
}

void CLensFlare::Draw(float sunX, float sunY, float width, float height)
{
    if (!m_bTexturesLoaded) {
        LoadTextures();
    }
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    const float centreX = 0.5f * width;
    const float centreY = 0.5f * height;
    const float half = 0.5f * kElementSize;
    for (int element = 0; element < kElementCount; ++element) {
        // With the centre at 512 and the sun at 912, the four squares sit at 912, 752, 592 and
        // 432, the last one beyond the centre.
        const float x = centreX + (sunX - centreX) * kElementShares[element];
        const float y = centreY + (sunY - centreY) * kElementShares[element];
        // Left pair, then right pair: the zigzag order a four-vertex strip needs to fill the
        // square.
        ox::Immediate2DVertex quad[4] = {
            {x - half, y - half, kQuadDepth, kQuadReciprocalW, kQuadColour, 0.0f, 0.0f},
            {x - half, y + half, kQuadDepth, kQuadReciprocalW, kQuadColour, 1.0f, 0.0f},
            {x + half, y - half, kQuadDepth, kQuadReciprocalW, kQuadColour, 0.0f, 1.0f},
            {x + half, y + half, kQuadDepth, kQuadReciprocalW, kQuadColour, 1.0f, 1.0f},
        };
        ox::Texture* texture = m_apTextures[element];
        if (device.setRenderState) {
            // A missing texture sets a null raster, so the previous element's image is not drawn
            // again.
            device.setRenderState(ox::kEngineStateTextureRaster, texture ? texture->raster : nullptr);
        }
        if (device.immediate2DRenderPrimitive) {
            device.immediate2DRenderPrimitive(ox::kPrimitiveTriangleStrip, quad, 4);
        }
    }
}

}  // namespace gd
