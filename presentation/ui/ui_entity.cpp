/*
 * Owns the menus: their animation, camera, fonts, brushes and music, and the state that says which
 * screen is showing. Program messages arrive at HandleMessage. Input is posted to the animation as
 * messages, UpdateMenu advances it and processes them, and the labels it fires come back through
 * HandleAnimationMessage to OnMenuLabel. Draw renders the animation and then the overlay that fits
 * iPage and iMenuState. Init has to succeed before the menus can show, and Release takes
 * everything down again.
 */
#include "presentation/ui/ui_entity.h"

#include "base/config_system.h"
#include "base/message.h"
#include "engine/anim2d/animation2d.h"
#include "engine/core/bounding_box.h"
#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/raster.h"
#include "engine/core/stream.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/world/light.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "platform/crt/random.h"
#include "platform/fsound/fsound.h"
#include "platform/win32/cursor.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/textures/texture_manager.h"
#include "presentation/ui/menu_neighbours.h"
#include "skel/shell_frame_services.h"
#include "skel/shell_immediate_2d.h"
#include "skel/shell_mouse_position.h"
#include "skel/shell_report.h"

#include <algorithm>

namespace gd {

namespace {

constexpr const char* kLoadingPictures[] = {"Fueldepot-LDSCR.png", "Korvath-LDSCR.png", "Tankers-LDSCR.png"};
constexpr const char* kFontFolder = "data/ui/font/";
constexpr std::int32_t kAmbientLight = 2;
constexpr float kCurveFlatness = 0.1f;
constexpr std::int32_t kClearFrameAndDepth = 0x3;
constexpr ox::ColorRGBA kClearColour = {0, 0, 0, 0};
constexpr std::int32_t kEscape = 1;
constexpr std::int32_t kDefaultVolume = 255;
// The cursor may go 20 pixels above the screen; on the other three sides it stops at the edge.
constexpr float kCursorTopMargin = -20.0f;

// The menus whose animation is loaded: its message handler has no other way back to them.
CUIEntity* g_pAnimationOwner = nullptr;

// The fallback is returned both without a configuration and when the key cannot be read.
bool ConfigBool(const char* key, bool fallback)
{
    bool value = fallback;
    CConfigSystem* config = GetConfigSystem();
    return config && config->GetElementBool(key, &value) ? value : fallback;
}

ox::Brush2D* MakeBrush(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    ox::Brush2D* brush = ox::Brush2DCreate();
    const ox::Brush2DRGBA corner{r, g, b, 255};
    // The same colour at the four corners gives a flat, opaque brush.
    return brush ? ox::Brush2DSetRGBA(brush, &corner, &corner, &corner, &corner) : nullptr;
}

// The 2D pass draws over everything, blended.
struct STwoDRenderStates {
    void* zTest = nullptr;
    void* zWrite = nullptr;
    void* vertexAlpha = nullptr;

    // The old values are read before any is changed, so Restore can put them back. Restore has to
    // be called on the same object, after Set.
    void Set()
    {
        ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
        device.getRenderState(ox::kEngineStateZTestEnable, &zTest);
        device.getRenderState(ox::kEngineStateZWriteEnable, &zWrite);
        device.getRenderState(ox::kEngineStateVertexAlphaEnable, &vertexAlpha);
        device.setRenderState(ox::kEngineStateZTestEnable, ShellRenderStateValue(0));
        device.setRenderState(ox::kEngineStateZWriteEnable, ShellRenderStateValue(0));
        device.setRenderState(ox::kEngineStateVertexAlphaEnable, ShellRenderStateValue(1));
    }
    void Restore() const
    {
        ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
        device.setRenderState(ox::kEngineStateZTestEnable, zTest);
        device.setRenderState(ox::kEngineStateZWriteEnable, zWrite);
        device.setRenderState(ox::kEngineStateVertexAlphaEnable, vertexAlpha);
    }
};

}  // namespace

// While the menus are closed, draw and update return false and do nothing; initialisation and
// input are passed on in either case.
bool CUIEntity::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgInitialise:
        return Init();
    case kMsgDraw:
        if (!bMenusOpen) {
            return false;
        }
        Draw(message.FloatArgument());
        return true;
    case kMsgUpdate:
        if (!bMenusOpen) {
            return false;
        }
        UpdateMenu(message.FloatArgument());
        return true;
    default:
        return HandleInputMessage(message);
    }
}

bool CUIEntity::HandleInputMessage(const SMessage& message)
{
    const SMessageArg* argument = message.pArg1;
    switch (message.iId) {
    case kMsgMouseButtonPressed:
        if (!bMenusOpen) {
            return false;
        }
        // The last argument is the button's state: 1 here and 0 on release, so the animation sees
        // a full click.
        PostToAnimation(ox::kMessage2DPointerButton, -1, 1);
        return true;
    case kMsgMouseButtonDoubleClick:
        if (!bMenusOpen) {
            return false;
        }
        fPress[0] = fCursor[0];
        fPress[1] = fCursor[1];
        return true;
    case kMsgMouseButtonReleased:
        if (!bMenusOpen) {
            return false;
        }
        // While a control is being assigned, the release binds the button instead of counting as a
        // click, and the animation gets no message for it. Capture ends even without a
        // configuration.
        if (bKeyCapture) {
            if (CConfigSystem* config = GetConfigSystem()) {
                config->SetMouse(static_cast<unsigned>(argument ? argument->GetInt() : 0), eCapturedAction);
            }
            bKeyCapture = false;
            return true;
        }
        PostToAnimation(ox::kMessage2DPointerButton, -1, 0);
        // Kept for the drawing code: the server list and the spawn map look at the click when they
        // next draw.
        fClick[0] = fCursor[0];
        fClick[1] = fCursor[1];
        return true;
    case kMsgMouseMoved:
        // The type has to be checked first, since the value is read as two floats below. They are
        // a movement, which MoveCursor adds to the position.
        if (!bMenusOpen || !argument || argument->iType != SMessageArg::kPair) {
            return false;
        }
        {
            const float* pair = static_cast<const float*>(argument->pValue);
            MoveCursor(pair[0], pair[1]);
        }
        return true;
    case kMsgKeyPressed:
        // Open menus take the press without acting on it; the work is done on release.
        return bMenusOpen;
    case kMsgKeyReleased:
        return OnKeyReleased(argument ? argument->GetInt() : 0);
    default:
        return CEntity::HandleMessage(message);
    }
}

bool CUIEntity::Init()
{
    CTextureManager& textures = GetTextureManager();
    // Added before any texture is asked for, as the loading pictures are requested by bare file
    // name.
    textures.AddSearchPath("data/ui/selection_screen/");
    textures.AddSearchPath("data/textures/hud/");
    for (std::int32_t i = 0; i < kMenuTextureCount; ++i) {
        m_pTextures[i] = textures.GetTexture(MenuTextureName(static_cast<EMenuTexture>(i)));
    }
    m_vecLoadingPictures.clear();
    for (const char* name : kLoadingPictures) {
        m_vecLoadingPictures.push_back(textures.GetTexture(name));
    }
    // Picks one picture for this run. The list has three entries, so the divisor is not zero.
    iLoadingPicture = crt::Random() % static_cast<int>(m_vecLoadingPictures.size());

    m_pAudio = GetAudioSystem();
    const ox::BoundingBox box{{100.0f, 100.0f, 100.0f}, {-100.0f, -100.0f, -100.0f}};
    m_pWorld = ox::WorldCreate(&box);
    m_pLight = ox::LightCreate(kAmbientLight);
    if (!m_pWorld || !m_pLight) {
        // Release tests each handle, so the failure paths here can call it with the set-up half
        // done.
        Release();
        return false;
    }
    const ox::LightColor black{0.0f, 0.0f, 0.0f, 1.0f};
    ox::LightSetColor(m_pLight, &black);
    ox::WorldAddLight(m_pWorld, m_pLight);
    m_pCamera = new CCameraEntity;
    m_pCamera->CreateCamera(m_pWorld, Vec3());
    ox::Camera* camera = m_pCamera->pCamera;
    // The frame buffer gives the screen size, which LoadMenu and the drawing need.
    if (!camera || !camera->frameBuffer) {
        Release();
        return false;
    }
    m_iScreenWidth = camera->frameBuffer->width;
    m_iScreenHeight = camera->frameBuffer->height;

    // Each step needs the one before it. The two flags record what was opened, so that Release
    // closes just that.
    m_bToolkitOpen = ox::Toolkit2DOpen(camera) != 0;
    m_bAnimationOpen = m_bToolkitOpen && ox::Animation2DOpen() != 0;
    m_pEmptyScene = m_bAnimationOpen ? ox::Scene2DCreate() : nullptr;
    if (!m_pEmptyScene) {
        Release();
        return false;
    }
    ox::Toolkit2DSetFlatness(kCurveFlatness);
    // Set before the fonts are read, as they are given by name without a folder.
    ox::Font2DSetPath(kFontFolder);
    m_pListFont = ox::Font2DRead("Pakenham16");
    m_pSmallFont = ox::Font2DRead("gunship12");
    m_pCountFont = ox::Font2DRead("muffinship");
    m_pWhiteBrush = MakeBrush(255, 255, 255);
    m_pHighlightBrush = MakeBrush(194, 186, 50);

    // Needs the open toolkit and the screen size from above, while LookUpLabels needs the
    // animation that this loads.
    if (!bMenuLoaded && !LoadMenu()) {
        Release();
        return false;
    }
    LookUpLabels();

    bIntroSeen = ConfigBool("hasSeenIntro", false);
    // Full volume unless the configuration holds another value.
    int volume = kDefaultVolume;
    if (CConfigSystem* config = GetConfigSystem()) {
        config->GetElementInt("audioVolume", &volume);
    }
    FSOUND_SetSFXMasterVolume(volume);
    GetMenuNeighbours().pInput->SetInvertMouse(ConfigBool("invertMouse", false));

    // The entity can be initialised again in the same process, so nothing of an earlier game's
    // selection may stay.
    iSelectedSpawn = 0;
    iHoveredSpawn = -1;
    fPrepTime = 0.0f;
    fElapsedPrepTime = 0.0f;
    fElapsedPrepCap = 0.0f;
    bPrepCounting = false;
    bPrepReady = false;
    bGameBegun = false;
    bPendingSpawn = false;
    if (m_pAudio) {
        m_backgroundMusic.pStream = m_pAudio->GetStream("background.ogg");
        m_successMusic.pStream = m_pAudio->GetStream("success.ogg");
        m_failedMusic.pStream = m_pAudio->GetStream("failed.ogg");
    }
    // Comes last: it jumps to a frame label, which has to be looked up by then.
    ShowSplash();
    return true;
}

bool CUIEntity::LoadMenu()
{
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeFileName, ox::kStreamAccessRead, kMenuFile);
    ox::Animation2D* animation = stream ? ox::Animation2DStreamRead(nullptr, stream) : nullptr;
    // Closed before the result is tested, so a failed read does not leave the stream open.
    if (stream) {
        ox::StreamClose(stream, nullptr);
    }
    if (!animation) {
        ShellReportError("Failed to load object");
        return false;
    }
    // The old animation goes only after the new one has been read; a failed load leaves it in
    // place.
    if (m_pAnimation) {
        ox::Animation2DDestroy(m_pAnimation);
    }
    m_pAnimation = animation;
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        ox::Animation2DTrackSetInterpolate(&animation->subs[i].track, 1);
    }

    // One uniform scale that fits the design box to the screen, centred across and hung from the top.
    ox::Vector2 px{};
    ox::Vector2 py{};
    ox::Vector2 origin{};
    ox::Toolkit2DGetPixelStep(&px, &py, &origin);
    const float* designBox = ox::Animation2DGetBoundingBox(animation);
    const float w = designBox[2];
    const float h = designBox[3];
    const auto width = static_cast<float>(m_iScreenWidth);
    const auto height = static_cast<float>(m_iScreenHeight);
    ox::Object2D* scene = ox::Animation2DGetScene(animation);
    if (scene && w > 0.0f && h > 0.0f) {
        // The smaller ratio lets the whole box fit. If the screen spans 1.6 x 1.0 units and the
        // box is 640 x 480, the ratios are 1.0 / 480 and 1.6 / 640, and the first is used.
        const float scale = std::min(py.y * height / h, px.x * width / w);
        ox::Object2DSetIdentity(scene);
        ox::Object2DScale(scene, scale, scale);
        // The shift is in the box's own units, hence the division by the scale. In the same
        // example the screen is 768 box units wide, so the box moves (768 - 640) / 2 = 64 across
        // and 480 up.
        ox::Object2DTranslate(scene, (width * px.x / scale - w) / 2.0f, height * py.y / scale);
    }
    g_pAnimationOwner = this;
    ox::Animation2DSetMessageHandler(animation, &CUIEntity::HandleAnimationMessage);
    if (scene) {
        ox::Scene2DUpdateMatrices(scene);
        ox::Object2DSetVisible(scene, 1);
    }
    bMenuLoaded = true;
    return true;
}

// Static because the toolkit takes a plain function. A user message carries the label's index in
// its first value and goes to the menus only if it comes from their own animation. The default
// handler runs for every message, after the menus have seen it.
ox::Animation2DMessage* CUIEntity::HandleAnimationMessage(ox::Animation2D* animation, ox::Animation2DMessage* message)
{
    if (message->type == ox::kMessage2DUser && g_pAnimationOwner && g_pAnimationOwner->m_pAnimation == animation) {
        g_pAnimationOwner->OnMenuLabel(message->a);
    }
    return ox::Animation2DDefaultMessageHandler(animation, message);
}

// Turns names into the indices of the loaded animation, so it has to run after LoadMenu. A name
// the animation lacks is stored as -1.
void CUIEntity::LookUpLabels()
{
    auto find = [this](std::int32_t type, const char* name) {
        std::int32_t index = -1;
        return ox::Animation2DLabelFind(m_pAnimation, type, name, &index) ? index : -1;
    };
    for (std::int32_t i = 0; i < kMenuLabelCount; ++i) {
        m_messageLabels[i] = find(ox::kLabel2DMessage, MenuLabelName(static_cast<EMenuLabel>(i)));
    }
    for (std::int32_t i = 0; i < kScrollLabelCount; ++i) {
        m_scrollLabels[i] = find(ox::kLabel2DMessage, ScrollLabelName(i));
    }
    for (std::int32_t i = 0; i < kMenuFrameCount; ++i) {
        m_frameLabels[i] = find(ox::kLabel2DFrame, MenuFrameName(static_cast<EMenuFrame>(i)));
    }
    // Messages name their target object by its label.
    for (std::int32_t i = 0; i < kMenuObjectCount; ++i) {
        m_objectLabels[i] = find(ox::kLabel2DObject, MenuObjectName(static_cast<EMenuObject>(i)));
    }
}

// Takes things down against the order in which Init set them up. Handles are tested and then
// cleared, so it can follow a failed Init or run twice.
void CUIEntity::Release()
{
    // Open menus showed the cursor; a game started again in the process opens them afresh on its splash.
    if (bMenusOpen) {
        bMenusOpen = false;
        ShowCursor(FALSE);
    }
    iMenuState = kMenuClosed;
    // Dropped before the animation is destroyed, so a late message finds no owner.
    if (g_pAnimationOwner == this) {
        g_pAnimationOwner = nullptr;
    }
    if (m_pAnimation) {
        ox::Animation2DDestroy(m_pAnimation);
        m_pAnimation = nullptr;
    }
    bMenuLoaded = false;
    if (m_pEmptyScene) {
        ox::Object2DDestroy(m_pEmptyScene);
        m_pEmptyScene = nullptr;
    }
    for (ox::Font2D** font : {&m_pListFont, &m_pSmallFont, &m_pCountFont}) {
        if (*font) {
            ox::Font2DDestroy(*font);
            *font = nullptr;
        }
    }
    for (ox::Brush2D** brush : {&m_pWhiteBrush, &m_pHighlightBrush}) {
        if (*brush) {
            ox::Brush2DDestroy(*brush);
            *brush = nullptr;
        }
    }
    // The fonts, brushes and scenes are gone by now. The animation part was opened on top of the
    // toolkit, so it closes first.
    if (m_bAnimationOpen) {
        ox::Animation2DClose();
        m_bAnimationOpen = false;
    }
    if (m_bToolkitOpen) {
        ox::Toolkit2DClose();
        m_bToolkitOpen = false;
    }
    delete m_pCamera;
    m_pCamera = nullptr;
    if (m_pLight) {
        if (m_pWorld) {
            // The light leaves the world before it is destroyed, so the world does not keep a
            // pointer to it.
            ox::WorldRemoveLight(m_pWorld, m_pLight);
        }
        ox::LightDestroy(m_pLight);
        m_pLight = nullptr;
    }
    if (m_pWorld) {
        ox::WorldDestroy(m_pWorld);
        m_pWorld = nullptr;
    }
    // The audio system came from GetAudioSystem and is not owned, so the pointer is just dropped.
    m_pAudio = nullptr;
}

// The overlays and the cursor limits read these sizes each time, so they follow the new rectangle
// from the next call on.
void CUIEntity::OnResize(const SShellRect& rectangle)
{
    if (m_pCamera) {
        m_pCamera->SetViewWindow(rectangle);
    }
    m_iScreenWidth = rectangle.width;
    m_iScreenHeight = rectangle.height;
}

void CUIEntity::UpdateMenu(float dt)
{
    if (!bMenusOpen || !bMenuLoaded) {
        return;
    }
    // Time moves first, then the animation is brought up to it, then the queued messages are
    // handled. Posted clicks and frame jumps take effect in that last step, and menu labels reach
    // OnMenuLabel from there.
    ox::Animation2DAddTime(m_pAnimation, dt * fSpeedFactor);
    ox::Animation2DUpdate(m_pAnimation);
    ox::Animation2DProcessMessages(m_pAnimation);
}

void CUIEntity::Draw(float dt)
{
    ox::Camera* camera = m_pCamera ? m_pCamera->pCamera : nullptr;
    if (!camera) {
        return;
    }
    ox::CameraClear(camera, &kClearColour, kClearFrameAndDepth);
    // Without a begun update there is nothing to end or present, so the frame is skipped.
    if (!ox::CameraBeginUpdate(camera)) {
        return;
    }
    ox::Toolkit2DSetCamera(camera);
    STwoDRenderStates states;
    // Restored below before the spawn map, loading picture or end text is drawn; the page text in
    // between relies on these states.
    states.Set();
    ox::Object2DRender(m_pEmptyScene);
    if (m_pAnimation) {
        ox::Animation2DRender(m_pAnimation);
    }
    switch (iPage) {
    case kPageServerList:
        DrawServerList();
        break;
    case kPageControls:
        DrawKeyNames();
        break;
    case kPageServerName:
    case kPagePlayerName:
        DrawTextBox();
        break;
    default:
        break;
    }
    states.Restore();
    // At most one of the three is drawn. The spawn selection needs both its page and its state, so
    // leaving either hides it, and the loading picture takes precedence over the end text.
    if (iPage == kPageVehicleSelection && iMenuState == kMenuSpawnSelection) {
        DrawSpawnSelection(dt);
    } else if (iMenuState == kMenuJoining) {
        DrawLoadingPicture();
    } else if (!strEndText.empty()) {
        DrawEndText();
    }
    ox::CameraEndUpdate(camera);
    ShellPresentFrame(camera);
}

// Adds the movement and keeps the result within the limits: from y 5 a movement of -40 gives -35,
// which is held at -20. The system's cursor and the animation's pointer are then moved to the same
// place.
void CUIEntity::MoveCursor(float dx, float dy)
{
    fCursor[0] = std::clamp(fCursor[0] + dx, 0.0f, static_cast<float>(m_iScreenWidth));
    fCursor[1] = std::clamp(fCursor[1] + dy, kCursorTopMargin, static_cast<float>(m_iScreenHeight));
    ShellSetMousePosition(fCursor[0], fCursor[1]);
    PostToAnimation(ox::kMessage2DPointerPosition, 0, static_cast<std::int32_t>(fCursor[0]),
                    static_cast<std::int32_t>(fCursor[1]));
}

// The order of the tests decides who gets the key: closed menus react to Escape alone, then key
// capture, then Escape on the splash or spawn screen, and last the text boxes.
bool CUIEntity::OnKeyReleased(std::int32_t scanCode)
{
    if (!bMenusOpen) {
        if (scanCode != kEscape) {
            return false;
        }
        OpenInGameMenu();
        return true;
    }
    // Comes before the Escape tests, so Escape itself can be bound to an action.
    if (bKeyCapture) {
        if (CConfigSystem* config = GetConfigSystem()) {
            config->SetKey(static_cast<unsigned>(scanCode), eCapturedAction);
        }
        bKeyCapture = false;
        return true;
    }
    // bIntroSeen is read at start, so on the very first run Escape does not cut the intro short
    // here.
    if (scanCode == kEscape && iMenuState == kMenuSplash && bIntroSeen) {
        ReturnToMainMenu();
        return true;
    }
    if (scanCode == kEscape && iMenuState == kMenuSpawnSelection) {
        OpenInGameMenu();
        return true;
    }
    return OnTextKey(scanCode);
}

void CUIEntity::PostToAnimation(std::int32_t type, std::int32_t target, std::int32_t a, std::int32_t b)
{
    if (!m_pAnimation) {
        return;
    }
    const ox::Animation2DMessage message{type, target, a, b};
    ox::Animation2DPostMessages(m_pAnimation, &message, 1);
}

void CUIEntity::OpenMenu()
{
    // Callers use this whether or not the menus are open. Returning early keeps the cursor where
    // it is and avoids a second ShowCursor, which one CloseMenu could not balance.
    if (bMenusOpen) {
        return;
    }
    bMenusOpen = true;
    fCursor[0] = static_cast<float>(m_iScreenWidth / 2);
    fCursor[1] = static_cast<float>(m_iScreenHeight / 2);
    ShellSetMousePosition(fCursor[0], fCursor[1]);
    ShowCursor(TRUE);
    CMenuWorld& world = *GetMenuNeighbours().pWorld;
    // From here on the menus take the input, so the loaded level's controls are reset.
    if (world.IsActive()) {
        world.ResetLocalControls();
    }
}

void CUIEntity::CloseMenu()
{
    // The end screen leaves only by its own button: a close queued before the level ended (the Spawn
    // button's run, a resume) would leave the player on a black frame with nothing said.
    if (!bMenusOpen || iMenuState == kMenuEndScreen) {
        return;
    }
    bMenusOpen = false;
    // The wait for a vehicle starts from zero the next time the menus are used.
    fElapsedPrepTime = 0.0f;
    iMenuState = kMenuClosed;
    StopBackgroundMusic();
    ShowCursor(FALSE);
}

// Queues the jump; the animation moves when UpdateMenu next processes its messages. Returns false
// if there is no animation or the message could not be posted.
bool CUIEntity::GotoFrame(std::int32_t frame)
{
    if (!m_pAnimation) {
        return false;
    }
    const ox::Animation2DMessage message{ox::kMessage2DGoToLabel, 0, frame, 0};
    return ox::Animation2DPostMessages(m_pAnimation, &message, 1) != nullptr;
}

void CUIEntity::ShowSplash()
{
    OpenMenu();
    iMenuState = kMenuSplash;
    GotoFrame(FrameLabel(kFrameSplash));
}

void CUIEntity::ShowIntro()
{
    OpenMenu();
    // Seen from the next start on: this run still plays it through.
    if (!bIntroSeen) {
        if (CConfigSystem* config = GetConfigSystem()) {
            config->SetElementBool("hasSeenIntro", true);
        }
    }
    iMenuState = kMenuSplash;
    GotoFrame(FrameLabel(kFrameIntro));
}

void CUIEntity::OpenInGameMenu()
{
    OpenMenu();
    iMenuState = kMenuInGame;
    GotoFrame(FrameLabel(kFrameMainInGame));
}

void CUIEntity::OpenSpawnMenu()
{
    OpenMenu();
    iMenuState = kMenuSpawnSelection;
    // Remembered as well as posted, so other code can tell which frame the menus are heading for;
    // ShowEndScreen drops it.
    iPendingFrame = FrameLabel(kFrameSelection);
    GotoFrame(iPendingFrame);
    // No map is drawn until OnSelectionPageOn sets this again.
    bPendingSpawn = false;
}

// Can be called with the menus open or closed. Clearing the end text matters, since Draw would
// otherwise show the last message over the main menu.
void CUIEntity::ReturnToMainMenu()
{
    OpenMenu();
    StartBackgroundMusic();
    iSelectedSpawn = 0;
    iHoveredSpawn = -1;
    strEndText.clear();
    iMenuState = kMenuMain;
    GotoFrame(FrameLabel(kFrameMain));
}

void CUIEntity::OnConnectionFailed(const std::string& why)
{
    // A failure that arrives after the player has left the joining screen is ignored.
    if (iMenuState != kMenuJoining) {
        return;
    }
    iMenuState = kMenuMain;
    GotoFrame(FrameLabel(kFrameConnectionFailed));
    strEndText = why;
}

void CUIEntity::OnServerDisconnected(const std::string& why)
{
    // Already back at the main menu, perhaps with a connection failure on show, so its text is not
    // overwritten.
    if (iMenuState == kMenuMain) {
        return;
    }
    // The connection can drop in the middle of play, when the menus are closed.
    OpenMenu();
    GotoFrame(FrameLabel(kFrameServerDisconnected));
    iMenuState = kMenuMain;
    strEndText = why;
}

void CUIEntity::ShowEndScreen(bool success, const std::string& text)
{
    OpenMenu();
    StopBackgroundMusic();
    // From now on CloseMenu does nothing, until a method such as ReturnToMainMenu sets another
    // state.
    iMenuState = kMenuEndScreen;
    // What the menus were about to do belongs to the level that ended; its frame would hide this one.
    iPendingRequest = -1;
    iPendingFrame = -1;
    GotoFrame(FrameLabel(success ? kFrameSuccessful : kFrameFailed));
    SMusic& music = success ? m_successMusic : m_failedMusic;
    if (m_pAudio && music.pStream) {
        m_pAudio->PlayStream(music);
    }
    strEndText = text;
}

// No frame jump is needed, because Draw covers the whole screen with the loading picture in this
// state.
void CUIEntity::ShowJoining()
{
    OpenMenu();
    iMenuState = kMenuJoining;
}

void CUIEntity::StartBackgroundMusic()
{
    if (!m_pAudio || !m_backgroundMusic.pStream) {
        return;
    }
    m_pAudio->PlayStream(m_backgroundMusic);
    // Set after the start, so that it applies to the stream now playing.
    m_pAudio->SetStreamVolume(m_backgroundMusic, 128);
}

void CUIEntity::StopBackgroundMusic()
{
    if (m_pAudio && m_backgroundMusic.pStream) {
        m_pAudio->StopStream(m_backgroundMusic);
    }
}

void CUIEntity::PlayClick()
{
    if (m_pAudio) {
        m_pAudio->PlayUISound("ui/menuclick.wav");
    }
}

// The one menu entity, built on the first call; its resources come later, with Init.
CUIEntity& GetUIEntity()
{
    static CUIEntity menus;
    return menus;
}

}  // namespace gd
