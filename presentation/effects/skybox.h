#pragma once
// Stand-in for the sky box until the effects issue of the next wave draws it: it keeps the model it
// is asked to load, records its load and release, counts its pictures and draws nothing.

#include <string>

namespace ox {
struct Camera;
}

namespace gd {

class CSkybox {
public:
    void Load(const std::string& modelPath);
    // Around the camera's position.
    void Render(ox::Camera* camera);
    void Release();

    const std::string& GetModelPath() const { return m_strModelPath; }
    int GetRenderCount() const { return m_iRenders; }

private:
    std::string m_strModelPath;
    int m_iRenders = 0;
};

}  // namespace gd
