/*
 * Keeps its own copy of a sky model and draws it around the view. Load turns and scales the copy
 * once, and Render then only shifts its frame after the view and switches the depth states around
 * the draw. The copy lives until Release or the next Load, which releases it before anything else.
 */
#include "presentation/effects/skybox.h"

#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/world/atomic_group.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/models/model_manager.h"
#include "presentation/textures/texture_manager.h"

#include <cstdint>

namespace gd {

namespace {

constexpr const char* kSkyTextureFolder = "data/textures/skybox/";
constexpr float kSkyTurnDegrees = 180.0f;
constexpr float kSkyScale = 4.0f;
constexpr float kSkyLift = 80.0f;

void SetDepthStates(std::uintptr_t enable)
{
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    if (device.setRenderState) {
        device.setRenderState(ox::kEngineStateZWriteEnable, reinterpret_cast<void*>(enable));
        device.setRenderState(ox::kEngineStateZTestEnable, reinterpret_cast<void*>(enable));
    }
}

}  // namespace

bool CSkybox::Load(const std::string& modelName)
{
    Release();
    GetTextureManager().AddSearchPath(kSkyTextureFolder);
    // A level without a sky names none; the model manager would take the empty name for a missing file.
    if (modelName.empty()) {
        return false;
    }
    const SModelSet* set = GetModelManager().AddModel(modelName);
    if (!set || !set->pAtomicGroup) {
        return false;
    }
    // The loaded set stays with the model manager; the turn and scale below must reach only this
    // copy.
    m_pAtomicGroup = ox::AtomicGroupClone(set->pAtomicGroup);
    if (!m_pAtomicGroup) {
        return false;
    }
    ox::Frame* frame = ox::AtomicGroupGetFrame(m_pAtomicGroup);
    const ox::Vector3 up{0.0f, 1.0f, 0.0f};
    const ox::Vector3 scale{kSkyScale, kSkyScale, kSkyScale};
    ox::FrameRotate(frame, &up, kSkyTurnDegrees, ox::kCombinePostConcat);
    ox::FrameScale(frame, &scale, ox::kCombinePostConcat);
    return true;
}

void CSkybox::Render(const CCameraEntity* view)
{
    if (!m_pAtomicGroup || !view) {
        return;
    }
    SetDepthStates(0);
    ox::Frame* frame = ox::AtomicGroupGetFrame(m_pAtomicGroup);
    const ox::Vector3& current = frame->modelling.pos;
    // The move is relative to where the last picture left the frame, so moves do not pile up: with
    // the view at y 10 and the frame at y 50 it is 10 + 80 - 50 = 40, which ends at 90.
    const ox::Vector3 move{view->vPosition.x - current.x, view->vPosition.y + kSkyLift - current.y,
                           view->vPosition.z - current.z};
    ox::FrameTranslate(frame, &move, ox::kCombinePostConcat);
    ox::AtomicGroupRender(m_pAtomicGroup);
    // Both states go back to on, whatever they were before the sky.
    SetDepthStates(1);
}

void CSkybox::Release()
{
    if (m_pAtomicGroup) {
        ox::AtomicGroupDestroy(m_pAtomicGroup);
        m_pAtomicGroup = nullptr;
    }
}

}  // namespace gd
