#pragma once

#include "base/entity.h"
#include "base/input_neighbours.h"
#include "base/key_action.h"
#include "presentation/audio/audio_system.h"
#include "presentation/ui/menu_labels.h"
#include "skel/shell_events.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ox {
struct Animation2D;
struct Animation2DMessage;
struct Brush2D;
struct Font2D;
struct Light;
struct Object2D;
struct Texture;
struct World;
}  // namespace ox

// The game's menus: every screen is a frame of one 2D animation, "data/ui/fullmenu.anm", whose buttons
// post labels that the menus answer (menu_labels.cpp); the spawn selection (spawn_selection.cpp) and
// the overlays the animation cannot hold (menu_overlays.cpp) are drawn over it. The menus start, join
// and end games and reach the world, the input and the network through menu_neighbours.h.
namespace gd {

class CCameraEntity;

// What the menus show.
enum EMenuState : std::int32_t {
    kMenuClosed = 0,
    kMenuSplash = 1,
    kMenuMain = 2,
    kMenuInGame = 3,
    kMenuJoining = 4,
    kMenuSpawnSelection = 6,
    kMenuEndScreen = 7,
};

// Which overlay and which input the open screen has.
enum EMenuPage : std::int32_t {
    kPageNone = 0,
    kPageServerList = 1,
    kPageControls = 2,
    kPageServerName = 3,
    kPagePlayerName = 4,
    kPageVehicleSelection = 5,
};

// A spawn point's square on the map, rebuilt each drawn frame: window pixels from the top left.
struct SSpawnRectangle {
    float fLeft = 0.0f;
    float fTop = 0.0f;
    float fRight = 0.0f;
    float fBottom = 0.0f;
    std::int32_t iIndex = 0;
    bool bEnabled = false;
};

class CUIEntity : public CEntity, public CInputMenus {
public:
    static constexpr const char* kMenuFile = "data/ui/fullmenu.anm";

    // 0 Init, 5 Draw and 10 UpdateMenu (both only while open), 29 to 35 the input; the rest the base's.
    bool HandleMessage(const SMessage& message) override;
    // The input's messages 29 to 35.
    bool HandleInputMessage(const SMessage& message) override;
    bool AreOpen() const override { return bMenusOpen; }

    // Textures, the UI world and camera, the 2D toolkits, fonts and brushes, the menu and its labels,
    // the options; then the splash. False (everything released) when the 2D part or the menu cannot
    // be made.
    bool Init();
    void Release();
    void OnResize(const SShellRect& rectangle);
    void UpdateMenu(float dt);
    void Draw(float dt);

    void OpenMenu();
    void CloseMenu();
    // Queues a go-to-label message for the frame label; true when queued.
    bool GotoFrame(std::int32_t frame);
    void ShowSplash();
    void ShowIntro();
    void OpenInGameMenu();
    // The spawn selection; the pending-spawn flag it had is cleared.
    void OpenSpawnMenu() override;
    void ReturnToMainMenu();
    // The notice that a join failed, with why as its end text.
    void OnConnectionFailed(const std::string& why);
    // The notice that the connection to the server ended, with why (when it is known) as its end text.
    void OnServerDisconnected(const std::string& why);
    void ShowEndScreen(bool success, const std::string& text);
    // The joining screen (the loading picture) for a join the game started itself.
    void ShowJoining();

    // Labels and actions (menu_labels.cpp).
    void OnMenuLabel(std::int32_t label);
    void HandlePendingRequest();
    void OnLoadingFinished();
    // The index the menu gave a name; -1 when the menu has none.
    std::int32_t MessageLabel(EMenuLabel label) const { return m_messageLabels[label]; }
    std::int32_t ScrollLabel(std::int32_t position) const { return m_scrollLabels[position]; }
    std::int32_t FrameLabel(EMenuFrame frame) const { return m_frameLabels[frame]; }

    // Spawn selection (spawn_selection.cpp).
    void OnSelectionPageOn();
    void OnSelectionPageOff();
    void NextVehicleClass();
    void PreviousVehicleClass();
    void MostNeededVehicleClass();
    void CancelSelection();
    void SpawnAtSelectedPoint();
    void CloseSelection();
    void DrawSpawnSelection(float dt);
    void DrawSpawnMap();
    void PickSpawnPoint();
    void DrawPreparationBar(float fraction);

    // Overlays (menu_overlays.cpp).
    void DrawServerList();
    void DrawTextBox();
    void DrawKeyNames();
    void DrawLoadingPicture();
    void DrawEndText();
    // The text box's input for a key; true when a box was being edited.
    bool OnTextKey(std::int32_t scanCode);
    void CommitServerName();
    void CommitPlayerName();
    // The end text's centre and baseline height, in pixels from the bottom left.
    void EndTextPosition(float* x, float* y) const;

    std::int32_t GetScreenWidth() const { return m_iScreenWidth; }
    std::int32_t GetScreenHeight() const { return m_iScreenHeight; }
    ox::Animation2D* GetAnimation() const { return m_pAnimation; }

    bool bMenusOpen = false;
    std::int32_t iMenuState = kMenuClosed;
    std::int32_t iPage = kPageNone;
    bool bMenuLoaded = false;
    bool bIntroSeen = false;
    bool bGameBegun = false;
    bool bPendingSpawn = false;
    bool bKeyCapture = false;
    EKeyAction eCapturedAction = kKeyActionNone;
    bool bTextEditing = false;
    bool bSensitivityScroll = false;
    bool bVolumeScroll = false;
    float fCursor[2] = {0.0f, 0.0f};
    float fPress[2] = {0.0f, 0.0f};
    float fClick[2] = {0.0f, 0.0f};
    float fSpeedFactor = 1.0f;

    // The label index of a button whose action waits for "changeFrame" (-1 none) and the frame label
    // index to go to next (-1 none).
    std::int32_t iPendingRequest = -1;
    std::int32_t iPendingFrame = -1;

    // Spawn selection.
    std::int32_t iSelectedClass = 0;
    std::int32_t iLastSpawnedClass = 0;
    float fPrepTime = 0.0f;
    float fElapsedPrepTime = 0.0f;
    float fElapsedPrepCap = 0.0f;
    bool bPrepCounting = false;
    bool bPrepReady = false;
    std::int32_t iSelectedSpawn = 0;
    std::int32_t iHoveredSpawn = -1;
    std::vector<SSpawnRectangle> spawnRectangles;

    // Overlays.
    std::string strSelectedServer;
    std::string strServerNameBox;
    std::string strPlayerNameBox;
    // The mission's end on the end screen, or why the server ended the connection on its notice; cleared
    // on the way back to the main menu.
    std::string strEndText;
    std::int32_t iLoadingCounter = 8;
    std::int32_t iLoadingPicture = 0;

private:
    bool LoadMenu();
    void LookUpLabels();
    // Menu message handler of the animation: user messages go to the labels first.
    static ox::Animation2DMessage* HandleAnimationMessage(ox::Animation2D* animation, ox::Animation2DMessage* message);
    void MoveCursor(float dx, float dy);
    bool OnKeyReleased(std::int32_t scanCode);
    void PostToAnimation(std::int32_t type, std::int32_t target, std::int32_t a, std::int32_t b = 0);
    void StartBackgroundMusic();
    void StopBackgroundMusic();
    void PlayClick();
    // Posts a go-to-frame message to a scene object: its look becomes the keyframe.
    void SetObjectLook(EMenuObject object, std::int32_t keyframe);
    void StepObjectBack(EMenuObject object);
    void ApplyScrollBar(std::int32_t position);
    void SetPreparationFor(std::int32_t vehicleClass);
    void EndClassChange();
    bool SpawnPointPosition(std::int32_t index, Vec3* position) const;
    void PickLoadingPicture();

    ox::World* m_pWorld = nullptr;
    ox::Light* m_pLight = nullptr;
    CCameraEntity* m_pCamera = nullptr;
    ox::Animation2D* m_pAnimation = nullptr;
    ox::Object2D* m_pEmptyScene = nullptr;
    ox::Font2D* m_pListFont = nullptr;   // "Pakenham16"
    ox::Font2D* m_pSmallFont = nullptr;  // "gunship12"
    ox::Font2D* m_pCountFont = nullptr;  // "muffinship"
    ox::Brush2D* m_pWhiteBrush = nullptr;
    ox::Brush2D* m_pHighlightBrush = nullptr;
    bool m_bToolkitOpen = false;
    bool m_bAnimationOpen = false;
    std::int32_t m_iScreenWidth = 0;
    std::int32_t m_iScreenHeight = 0;

    CAudioSystem* m_pAudio = nullptr;
    SMusic m_backgroundMusic;
    SMusic m_successMusic;
    SMusic m_failedMusic;

    ox::Texture* m_pTextures[kMenuTextureCount] = {};
    std::vector<ox::Texture*> m_vecLoadingPictures;

    std::int32_t m_messageLabels[kMenuLabelCount] = {};
    std::int32_t m_scrollLabels[kScrollLabelCount] = {};
    std::int32_t m_frameLabels[kMenuFrameCount] = {};
    std::int32_t m_objectLabels[kMenuObjectCount] = {};
};

// The program's menu entity.
CUIEntity& GetUIEntity();

}  // namespace gd
