#pragma once
// Stand-in for the lens flare until the effects issue of the next wave draws it: it counts its
// pictures, records its release and draws nothing.

namespace ox {
struct Camera;
struct Light;
}  // namespace ox

namespace gd {

class CLensFlare {
public:
    // The flare of the light as the camera sees it.
    void Render(ox::Camera* camera, ox::Light* light);
    void Release();

    int GetRenderCount() const { return m_iRenders; }

private:
    int m_iRenders = 0;
};

}  // namespace gd
