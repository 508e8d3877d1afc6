#pragma once
// Stand-in for the HUD until the HUD issue of the next wave draws it: it records the loads and the
// release a level asks for and prints its messages in the raster charset, one a line from the second
// line at the top left (the first is the frame rate's).

#include <string>
#include <vector>

namespace ox {
struct Camera;
}

namespace gd {

class CEntity;

class CHud {
public:
    void LoadTextures();
    void LoadResources();
    void Release();

    void AddMessage(const std::string& text);
    void ClearMessages();
    // The view's overlay; the vehicle is the road warrior the view follows, or null.
    void Render(ox::Camera* camera, float time, const CEntity* vehicle);

    const std::vector<std::string>& GetMessages() const { return m_vecMessages; }
    int GetRenderCount() const { return m_iRenders; }

private:
    std::vector<std::string> m_vecMessages;
    int m_iRenders = 0;
};

}  // namespace gd
