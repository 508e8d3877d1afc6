#pragma once
// A directional light installed as the shadow light for a test's life, shining along its frame's at
// axis; the tests turn it to light a mesh from the side they need.

#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/world/light.h"
#include "presentation/effects/shadow_pass.h"

namespace gd::test_models {

class CShadowLight {
public:
    CShadowLight() : m_pLight(ox::LightCreate(ox::kLightDirectional))
    {
        if (m_pLight) {
            ox::LightSetFrame(m_pLight, ox::FrameCreate());
        }
        ShadowSetLight(m_pLight);
    }

    ~CShadowLight()
    {
        ShadowSetLight(nullptr);
        if (m_pLight) {
            ox::Frame* frame = ox::LightGetFrame(m_pLight);
            ox::LightDestroy(m_pLight);
            ox::FrameDestroy(frame);
        }
    }

    CShadowLight(const CShadowLight&) = delete;
    CShadowLight& operator=(const CShadowLight&) = delete;

    // Shines along the unit direction d, the at axis of its frame (the only axis the volumes read).
    void ShineAlong(const ox::Vector3& d)
    {
        const ox::Vector3 helper =
            (d.y > 0.9f || d.y < -0.9f) ? ox::Vector3{1.0f, 0.0f, 0.0f} : ox::Vector3{0.0f, 1.0f, 0.0f};
        const ox::Vector3 right{helper.y * d.z - helper.z * d.y, helper.z * d.x - helper.x * d.z,
                                helper.x * d.y - helper.y * d.x};
        const ox::Vector3 up{d.y * right.z - d.z * right.y, d.z * right.x - d.x * right.z,
                             d.x * right.y - d.y * right.x};
        ox::Matrix matrix{};
        matrix.right = right;
        matrix.up = up;
        matrix.at = d;
        ox::FrameTransform(ox::LightGetFrame(m_pLight), &matrix, ox::kCombineReplace);
    }

private:
    ox::Light* m_pLight;
};

}  // namespace gd::test_models
