#pragma once
// The sky: a copy of the level's sky model, turned half a turn about y and scaled by four, drawn
// first in every picture around a point 80 units above the view with depth testing and depth writes
// off, so that everything the world draws afterwards lies in front of it.

#include <string>

namespace ox {
struct AtomicGroup;
}

namespace gd {

class CCameraEntity;

class CSkybox {
public:
    CSkybox() = default;
    CSkybox(const CSkybox&) = delete;
    CSkybox& operator=(const CSkybox&) = delete;

    // Adds "data/textures/skybox/" to the texture search path and keeps a copy of the model's group;
    // false for an empty name (no sky) or when the model manager yields no group. A sky loaded before
    // is released first.
    bool Load(const std::string& modelName);
    // Nothing without a loaded sky or a view.
    void Render(const CCameraEntity* view);
    // Destroys the copy; nothing when there is none.
    void Release();

    ox::AtomicGroup* GetAtomicGroup() const { return m_pAtomicGroup; }

private:
    ox::AtomicGroup* m_pAtomicGroup = nullptr;
};

}  // namespace gd
