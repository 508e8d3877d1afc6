#pragma once
// Stand-in for the HUD until the HUD issue of the next wave draws it: it records the loads and the
// release a level asks for and the vehicle of its last overlay, prints its messages in the raster
// charset, one a line from the second line at the top left (the first is the frame rate's) with the
// debug lines under them, at most eight of each, counts the radar requests, and keeps what the
// crosshair points at, as the current view tells it every frame, for the crosshair's name and health
// bar.

#include <cstdint>
#include <string>
#include <vector>

namespace ox {
struct Camera;
}

namespace gd {

class CEntity;

// What the HUD shows of the entity under the crosshair.
struct SCrosshairTarget {
    std::int32_t iSide = 3;  // 3: no side at all, until a first target is seen
    bool bPresent = false;
    std::string strName;
    float fHealth = 0.0f;
    float fMaxHealth = 0.0f;
    bool bDamageable = false;
};

class CHud {
public:
    void LoadTextures();
    void LoadResources();
    void Release();

    void AddMessage(const std::string& text);
    // Chat and debug text, printed under the messages.
    void AddDebugLine(const std::string& text);
    void ClearMessages();
    // The view's overlay; the vehicle is the road warrior the view follows, or null.
    void Render(ox::Camera* camera, float time, const CEntity* vehicle);

    const std::vector<std::string>& GetMessages() const { return m_vecMessages; }
    const std::vector<std::string>& GetDebugLines() const { return m_vecDebugLines; }
    int GetRenderCount() const { return m_iRenders; }
    const CEntity* GetRenderedVehicle() const { return m_pRenderedVehicle; }

    // The radar around the entity the current view is about; the stand-in counts the requests.
    void ComputeRadar(const CEntity& subject);
    const CEntity* GetRadarSubject() const { return m_pRadarSubject; }
    int GetRadarCount() const { return m_iRadarComputations; }

    // With an entity's facts: they are copied and the target is present. Null clears present only,
    // so the last facts stay as they were.
    void SetCrosshairTarget(const SCrosshairTarget* facts);
    const SCrosshairTarget& GetCrosshairTarget() const { return m_crosshairTarget; }

private:
    std::vector<std::string> m_vecMessages;
    std::vector<std::string> m_vecDebugLines;
    int m_iRenders = 0;
    const CEntity* m_pRenderedVehicle = nullptr;
    const CEntity* m_pRadarSubject = nullptr;
    int m_iRadarComputations = 0;
    SCrosshairTarget m_crosshairTarget;
};

}  // namespace gd
