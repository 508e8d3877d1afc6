/*
 * Runs the game from the shell's events: scripts and config are set up first, then the engine, the
 * managers, the world, input and menus, after which each idle event plays one frame of update and
 * drawing. The game state decides whether a level is being played, is counting down to its end or
 * is absent, and the start, end and connection methods move between these states. Teardown goes in
 * the opposite direction, in two passes, because the entities released in the second are still
 * needed during the first.
 */
#include "game/game.h"

#include "ai/ai_manager_entity.h"
#include "base/config_system.h"
#include "base/input_neighbours.h"
#include "base/profiler.h"
#include "base/timer.h"
#include "engine/core/camera.h"
#include "engine/core/image.h"
#include "engine/core/texture.h"
#include "game/game_wiring.h"
#include "game/input.h"
#include "game/mission_run.h"
#include "game/server_map_script.h"
#include "net/multiplayer.h"
#include "platform/crt/random.h"
#include "platform/win32/cursor.h"
#include "platform/win32/window.h"
#include "presentation/audio/audio_system.h"
#include "presentation/cameras/camera_cache.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model_manager.h"
#include "presentation/textures/texture_manager.h"
#include "presentation/ui/ui_entity.h"
#include "script/script_call.h"
#include "script/scripting.h"
#include "skel/shell_camera.h"
#include "skel/shell_engine.h"
#include "skel/shell_report.h"
#include "skel/shell_services.h"
#include "skel/shell_state.h"
#include "world/trigger_manager.h"
#include "world/world_ai.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <cstdio>
#include <ctime>
#include <optional>

namespace gd {

namespace {

constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;
constexpr int kSoundRate = 44100;
constexpr int kSoundChannels = 48;
constexpr float kFramesPerSecondPeriod = 1.0f;

constexpr SShellColour kCharsetForeground = {200, 200, 200, 255};
constexpr SShellColour kCharsetBackground = {64, 64, 64, 0};

// The frame drawn while neither menus nor a level are up.
constexpr ox::ColorRGBA kIdleFrameColour = {0, 0, 0, 255};
constexpr std::int32_t kClearFrameAndDepth = 0x3;
constexpr std::int32_t kTextFromTopLeft = kShellTextLeft | kShellTextTop;

// A command line the game cannot act on ends the program before its window opens.
constexpr int kExitBadCommandLine = 2;

constexpr const char* kDefaultMapScript = "./scripts/Skarnholm.lua";
constexpr const char* kDefaultMapPath = "/level_01/";

// Searched for images, in this order.
constexpr const char* kTextureFolders[] = {
    "data/textures/",          "data/textures/clutter/",
    "data/textures/effects/",  "data/textures/hud/",
    "data/textures/vehicles/", "data/textures/environment/",
    "data/textures/weapons/",  "data/textures/buildings/",
    "data/textures/skybox/",   "data/ui/",
    "data/ui/font/",
};

// Answers false in each case, so that a failing step can report and return in one statement.
bool Fail(const char* message)
{
    ShellReportError(message);
    return false;
}

EShellResult Answer(bool succeeded)
{
    return succeeded ? kShellHandled : kShellFailed;
}

// The profiler's report goes to the screen in the game's charset.
void PrintProfilerLine(const char* text, std::int32_t column, std::int32_t row, std::int32_t flags)
{
    ShellPrintText(GetGame().GetCharset(), text, column, row, flags);
}

// A key the config lacks is written back with its fallback, so the config holds it from then on
// and OnShutdown saves it with the rest.
std::string ConfigText(const char* key, const char* fallback)
{
    CConfigSystem* config = GetConfigSystem();
    std::string value;
    if (config && config->GetElementString(key, &value)) {
        return value;
    }
    if (config) {
        config->SetElementString(key, fallback);
    }
    return fallback;
}

}  // namespace

CGame::CGame() = default;
CGame::~CGame() = default;

CGame& GetGame()
{
    // Made at the first call and kept until the process ends, so members carry over from one start
    // of the game to the next unless they are reset.
    static CGame game;
    return game;
}

EShellResult CGame::HandleAppEvent(EShellEvent event, void* argument)
{
    CGame& game = GetGame();
    switch (event) {
    case kEventClientSize:
        // Without a rectangle there is nothing to resize to, but the event still counts as
        // handled.
        if (argument) {
            game.OnResize(*static_cast<const SShellRect*>(argument));
        }
        return kShellHandled;
    case kEventAttachPlugins:
        return Answer(game.OnAttachPlugins());
    case kEventPluginsAttached:
        return kShellHandled;
    case kEventRegisterImageReaders:
        return Answer(game.OnRegisterImageLoaders());
    case kEventStart:
        return Answer(game.OnEngineStarted(static_cast<HWND>(argument)));
    case kEventStop:
        game.OnShutdown();
        return kShellHandled;
    case kEventInitialise:
        return Answer(game.OnInitialise());
    case kEventIdleFrame:
        game.OnFrame();
        return kShellHandled;
    case kEventArgumentBeforeStart:
        game.ParseCommandLine(argument ? static_cast<const char*>(argument) : "");
        return kShellHandled;
    default:
        return kShellNotHandled;
    }
}

bool CGame::OnInitialise()
{
    if (!ShellInitialise()) {
        return false;
    }
    GetTimer().Start();
    // The arguments come after this event: a game started again in the process parses its own.
    m_eStartMode = kStartModeNone;
    m_strJoinHost.clear();
    // A mission run left from an earlier start must not act on the frames of this one.
    m_pMissionRun.reset();
    InstallGameWiring();
    if (!GetScripting().Init()) {
        return Fail("Cannot initialize scripting system.");
    }

    CConfigSystem* config = GetConfigSystem();
    if (!config || !config->LoadConfig()) {
        return Fail("Cannot initialize config system.");
    }
    // The player's key bindings as this start finds them in its folder: the process's config keeps what
    // it read first, perhaps in another folder or before the game's scripts were wired.
    config->LoadKeyBindings();

    SShellState& shell = GetShellState();
    int width = kDefaultScreenWidth;
    int height = kDefaultScreenHeight;
    bool fullScreen = true;
    config->GetElementInt("screenWidth", &width);
    config->GetElementInt("screenHeight", &height);
    config->GetElementBool("fullScreen", &fullScreen);
    // A size the shell already has wins over the config, each direction for itself: a client width
    // of 800 with a height of 0 becomes 800 by the configured height.
    if (shell.clientWidth == 0) {
        shell.clientWidth = width;
    }
    if (shell.clientHeight == 0) {
        shell.clientHeight = height;
    }

    shell.title = "Korvath";
    shell.windowRecord.fullScreen = fullScreen ? 1 : 0;
    // The seed is the time in whole seconds, so two starts within the same second draw the same
    // random numbers.
    crt::SeedRandom(static_cast<unsigned int>(std::time(nullptr)));
    return true;
}

bool CGame::OnEngineStarted(HWND window)
{
    if (!ShellOpenEngine(window)) {
        return Fail("Error initializing Oxmire.");
    }
    m_pCharset = ShellCharsetCalls().create(&kCharsetForeground, &kCharsetBackground);
    if (!m_pCharset) {
        return Fail("Cannot create raster charset.");
    }
    // Installed only now that the charset exists, because the printer draws every line with it.
    SetProfilerLinePrinter(&PrintProfilerLine);

    // The tree has one root for the program's lifetime: a game started again in the same process
    // keeps its children without being the root again.
    Attach(nullptr);
    const SMessageArg name = SMessageArg::InitText("Game top level entity");
    SendSimpleMessage(kMsgSetName, &name);
    if (!Init()) {
        // What started before the failing step goes as at a normal end; the shell then closes the engine.
        Shutdown();
        ReleaseChildren();
        Detach();
        ReleaseShellParts();
        return Fail("Error initializing game.");
    }

    // A start asked for on the command line loads once the window shows, at the first frame.
    m_bCommandLineStartPending = m_eStartMode != kStartModeNone;
    return true;
}

// Attaches the child before naming it, so a child that cannot be attached gets no message and the
// caller sees false. A null name leaves the child's name alone.
bool CGame::Adopt(CEntity* child, const char* name)
{
    if (!child->Attach(this)) {
        return false;
    }
    if (!name) {
        return true;
    }
    const SMessageArg argument = SMessageArg::InitText(name);
    child->SendSimpleMessage(kMsgSetName, &argument);
    return true;
}

bool CGame::Init()
{
    ShowCursor(FALSE);
    ox::TextureSetAutoMipmapping(1);
    ox::TextureSetMipmapping(1);
    // The order matters, since the world step hands the scripts the AI manager that the first step
    // fetched. The first failure skips the remaining steps; the pointers set by then tell Shutdown
    // and ReleaseChildren what there is to take down.
    return StartManagers() && StartWorldAndHandOver() && StartInputAndMenus();
}

bool CGame::StartManagers()
{
    pTextureManager = &GetTextureManager();
    pTextureManager->Startup();
    for (const char* folder : kTextureFolders) {
        pTextureManager->AddSearchPath(folder);
    }

    pAudio = GetAudioSystem();
    // The sound device opens before the audio system joins the tree, and a failure of either ends
    // the start.
    if (!pAudio || !InitSoundDevice(kSoundRate, kSoundChannels) || !Adopt(pAudio, nullptr)) {
        return false;
    }
    // The scripts receive the audio system before LoadAudio runs, and Initialise follows once that
    // script function has been called.
    CallScriptFunction("SetAudio", pAudio);
    CallScriptFunction("LoadAudio");
    pAudio->Initialise();

    pModelManager = &GetModelManager();
    if (!Adopt(pModelManager, nullptr)) {
        return false;
    }
    CallScriptFunction("SetModelMananger", pModelManager);

    // The effect manager does not join the entity tree, which is why Shutdown deletes it without
    // detaching it.
    pEffectManager = GetEffectManager();
    CallScriptFunction("SetFXMan", pEffectManager);

    pAIManager = GetAIManager();
    if (!pAIManager || !Adopt(pAIManager, nullptr)) {
        return false;
    }
    SetWorldAI(pAIManager);
    return true;
}

bool CGame::StartWorldAndHandOver()
{
    pWorld = GetWorld();
    // The world is attached and named before its Init runs; the other way round from input and
    // menus, which initialise first.
    if (!pWorld || !Adopt(pWorld, "World") || !pWorld->Init()) {
        return false;
    }

    // The scripts get the objects they work with before the two effect loaders at the end are
    // called.
    CallScriptFunction("SetTrigger", &GetTriggerManager());
    CallScriptFunction("SetScript", &GetScripting());
    CallScriptFunction("SetAI", pAIManager);
    CallScriptFunction("SetWorldDefinitions", &GetWorldDefinitions());
    CallScriptFunction("SetWorld", pWorld);
    CallScriptFunction("SetLevelDef", &pWorld->levelDef);
    CallScriptFunction("LoadEffectsScripts");
    CallScriptFunction("LoadEffects");
    return true;
}

bool CGame::StartInputAndMenus()
{
    pCameraManager = GetCameraManager();
    if (!pCameraManager || !Adopt(pCameraManager, "Camera Manager")) {
        return false;
    }
    // The window's own client area: a full-screen mode may be larger than the window drawn into.
    const SShellState& shell = GetShellState();
    // The shell's recorded size serves when there is no window to ask.
    RECT client{0, 0, shell.clientWidth, shell.clientHeight};
    if (shell.window && shell.window->window) {
        GetClientRect(shell.window->window, &client);
    }
    // Input reaches the cameras through this shared record, so Shutdown must clear the pointer
    // before it deletes the camera manager.
    GetInputNeighbours().pCameras = pCameraManager;
    const std::int32_t width = client.right - client.left;
    const std::int32_t height = client.bottom - client.top;
    // PresentTextFrame draws through this camera, so text can be shown without a level or its
    // cameras.
    m_pIdleCamera = ShellCreateCamera(width, height, true);
    if (!m_pIdleCamera) {
        return Fail("Cannot create the view camera.");
    }
    SizeViewCamera(m_pIdleCamera, SShellRect{0, 0, width, height});

    pInput = GetInput();
    // If initialising fails the input is never attached, but the pointer is already set, so
    // ReleaseChildren still deletes it.
    if (!pInput || !pInput->SendSimpleMessage(kMsgInitialise) || !Adopt(pInput, "Input")) {
        return false;
    }

    pUI = &GetUIEntity();
    return pUI->Init() && Adopt(pUI, "UI");
}

void CGame::OnFrame()
{
    CTimer& timer = GetTimer();
    if (m_bCommandLineStartPending) {
        // Cleared before the start is tried, so a start that fails is not tried again at every
        // frame.
        m_bCommandLineStartPending = false;
        StartFromCommandLine();
        // The load's time belongs to no frame.
        timer.GetElapsed();
    }
    // The first counting period starts at the first frame, after any load from the command line,
    // so the start-up time is not part of it.
    if (m_bFirstFrame) {
        m_dLastFramesPerSecondTime = timer.GetTime();
        m_bFirstFrame = false;
    }
    const double now = timer.GetTime();
    // The count of the finished period is shown as it is, without dividing by the period's true
    // length. With frames at 0, 0.4, 0.8 and 1.2 seconds the period closes at 1.2 and shows 3, the
    // frames before this one.
    if (now - m_dLastFramesPerSecondTime > kFramesPerSecondPeriod) {
        m_dLastFramesPerSecondTime = now;
        m_iFramesPerSecond = m_iFrameCounter;
        m_iFrameCounter = 0;
    }
    const auto dt = static_cast<float>(timer.GetElapsed());
    Update(dt);
    Draw(dt);
    ++m_iFrameCounter;
    // Called after both the update and the drawing, so the mission run sees a completed frame.
    if (m_pMissionRun) {
        m_pMissionRun->AfterFrame(pWorld);
    }
}

void CGame::Update(float dt)
{
    // A server stops waiting as soon as its last peer has gone. Otherwise the countdown runs by
    // frame time: 3 seconds at 0.5 a frame end on the sixth update, and a countdown of 0 ends on
    // the first.
    if (m_eState == kGameStateEnding) {
        m_fEndCountdown -= dt;
        if (m_fEndCountdown <= 0.0f || (GetMultiplayer().IsServerActive() && GetMultiplayer().GetPeerCount() == 0)) {
            StopPlaying();
            m_eState = kGameStateNone;
        }
    }

    GetProfiler().BeginFrame();
    // Each section lasts as long as its object's scope. The braces below close one part before the
    // next opens, while this one spans the whole update.
    CProfileSection update("Update");
    {
        CProfileSection input("Input");
        SMessageArg argument = SMessageArg::InitFloat(&dt);
        if (pInput) {
            pInput->SendSimpleMessage(kMsgUpdate, &argument);
        }
    }
    {
        CProfileSection multiplayer("Multiplayer");
        // Runs before the menus and the world, so that what it changes in the game's state already
        // counts for them in this frame.
        GetMultiplayer().Update();
    }
    {
        CProfileSection menus("UI");
        if (pUI && pUI->bMenusOpen) {
            pUI->UpdateMenu(dt);
        }
    }
    {
        CProfileSection world("World Update");
        // A single-player game stands still behind the menus, except on the vehicle selection.
        const bool menusHoldTheGame = pUI && pUI->bMenusOpen && pUI->iMenuState != kMenuSpawnSelection;
        // Only the single-player state is held. A server, a client and a game in its ending
        // countdown go on updating behind open menus.
        if (pWorld && pWorld->HasLevel() && (!menusHoldTheGame || m_eState != kGameStateSinglePlayer)) {
            pWorld->Update(dt);
        }
    }
    {
        CProfileSection audio("Audio Update");
        if (pAudio) {
            pAudio->Update();
        }
    }
}

void CGame::Draw(float dt)
{
    CProfileSection draw("Draw");
    // Open menus take the whole frame even when a level is loaded; the world draws only once they
    // are closed.
    if (pUI && pUI->bMenusOpen) {
        pUI->Draw(dt);
    } else if (pWorld && pWorld->HasLevel()) {
        pWorld->Render(dt);
    } else {
        DrawIdleFrame();
    }
}

void CGame::DrawIdleFrame()
{
    PresentTextFrame([this] {
        const SShellState& shell = GetShellState();
        char line[128];
        // A longer title is cut to fit the buffer, which always ends in a terminator.
        std::snprintf(line, sizeof line, "%s  %d fps", shell.title ? shell.title : "", m_iFramesPerSecond);
        std::int32_t row = 0;
        // The title takes row 0, so the profiler's report starts at row 1.
        ShellPrintText(m_pCharset, line, 0, row++, kTextFromTopLeft);
        GetProfiler().DrawReport(&row);
    });
}

void CGame::PresentTextFrame(const std::function<void()>& printLines)
{
    ox::Camera* camera = m_pIdleCamera;
    // Without a camera, or when its update cannot begin, the frame is skipped and printLines is
    // never called.
    if (!camera || !ox::CameraBeginUpdate(camera)) {
        return;
    }
    ox::CameraClear(camera, &kIdleFrameColour, kClearFrameAndDepth);
    // The lines must be printed between the begin and the end of the camera's update, since they
    // go into the frame that was just cleared.
    printLines();
    ox::CameraEndUpdate(camera);
    const SShellState& shell = GetShellState();
    ox::CameraShowRaster(camera, shell.window ? shell.window->window : nullptr, 0);
}

void CGame::OnResize(const SShellRect& rectangle)
{
    SizeViewCamera(m_pIdleCamera, rectangle);
    // The shell may report a size while the camera manager or the menus are not up, so each is
    // asked only if present.
    if (pCameraManager) {
        pCameraManager->ResizeViews(rectangle);
    }
    if (pUI) {
        pUI->OnResize(rectangle);
    }
}

bool CGame::StartSinglePlayer()
{
    m_bHost = true;
    m_eState = kGameStateSinglePlayer;
    // Both ends of a former network game stop before anything loads, so a single-player game runs
    // without a server or client.
    GetMultiplayer().StopClient();
    GetMultiplayer().StopServer();
    const std::string mapScript = GetMapScript();
    // The map script loads before the level in each kind of start, and a failure of either goes
    // through FailStart, which takes back the state set above.
    if (!LoadMapScript(mapScript)) {
        return FailStart("Failed to load the map");
    }
    if (!LoadLevel()) {
        return FailStart("Failed to start the map");
    }
    return true;
}

// Puts the state back to none and the menus back to their main page, then answers false for the
// caller to return. With the state at none, a later EndGame does nothing.
bool CGame::FailStart(const char* message)
{
    ReportStartFailure(message);
    m_eState = kGameStateNone;
    if (pUI) {
        pUI->ReturnToMainMenu();
    }
    return false;
}

bool CGame::StartServer()
{
    m_bHost = true;
    m_eState = kGameStateServer;
    GetMultiplayer().StopClient();
    const std::string mapScript = GetMapScript();
    if (!LoadMapScript(mapScript)) {
        return FailStart("Failed to load the map");
    }
    // The server opens between the map script and the level, so a script that cannot be loaded
    // never leads to an open server.
    if (!GetMultiplayer().StartServer(mapScript, m_iAllowedPlayers, kServerPort)) {
        return FailStart("Failed to start server");
    }
    if (!LoadLevel()) {
        // A server without a level would take players into nothing.
        GetMultiplayer().StopServer();
        return FailStart("Failed to start the map");
    }
    return true;
}

// Only makes the connection and loads nothing. The level follows in StartClient, when the server's
// map script and the vehicle slot are known.
bool CGame::JoinServer(const std::string& host)
{
    m_bHost = false;
    m_eState = kGameStateClient;
    return GetMultiplayer().Connect(host, kServerPort, kClientPort);
}

// Takes the steps in order, script path, script, level and vehicle, and the first that fails sets
// the message for the common exit below. The slot's range is checked before it is narrowed to
// eight bits, where 256 would turn into slot 0.
bool CGame::StartClient(const std::string& mapScript, int vehicleSlot)
{
    const char* failure = nullptr;
    const std::optional<std::string> safeScript = ServerMapScriptPath(mapScript);
    if (!safeScript) {
        ShellReportWarning(
            ("The server's map script \"" + mapScript + "\" is not a script inside ./scripts or ./data/levels")
                .c_str());
        failure = "Failed to load the map";
    } else if (!LoadMapScript(*safeScript)) {
        failure = "Failed to load the map";
    } else if (!LoadLevel()) {
        failure = "Failed to start the map";
    } else if (vehicleSlot < 0 || vehicleSlot > UINT8_MAX ||
               !pWorld->AssignLocalVehicle(static_cast<std::uint8_t>(vehicleSlot))) {
        // A slot past the level's road warriors has no vehicle to drive.
        ClearLevel();
        failure = "Failed to start the map";
    }
    if (failure) {
        ReportStartFailure(failure);
        GetMultiplayer().StopClient();
        // The level is not torn down inside this call: the countdown of 0 runs out at the next
        // Update, which then stops playing.
        EndGame(false, 0.0f);
        return false;
    }
    // Sent last, so the server hears of a ready client only when its level is loaded and its
    // vehicle assigned.
    GetMultiplayer().SendClientReady();
    return true;
}

void CGame::EndGame(bool immediate, float countdown)
{
    // A game already ending keeps its first countdown, so a second call cannot prolong it, and
    // with nothing being played there is nothing to end.
    if (m_eState == kGameStateNone || m_eState == kGameStateEnding) {
        return;
    }
    m_fEndCountdown = countdown;
    m_eState = kGameStateEnding;
    // Play stops at once, yet the state stays at ending until Update has run the countdown down.
    // Update then calls StopPlaying again, which must therefore bear being repeated.
    if (immediate) {
        StopPlaying();
    }
}

void CGame::StopPlaying()
{
    // The network goes before the level, so no connection is left running while the world is
    // emptied.
    GetMultiplayer().Shutdown();
    ClearLevel();
}

void CGame::OnConnectionFailed(const std::string& why)
{
    // A failure that arrives after the player has left the client state must not disturb what is
    // being played now.
    if (m_eState != kGameStateClient) {
        return;
    }
    m_eState = kGameStateNone;
    if (pUI) {
        pUI->OnConnectionFailed(why);
    }
}

void CGame::OnServerDisconnected(const std::string& why)
{
    if (m_eState != kGameStateClient) {
        return;
    }
    // The level goes at the next Update rather than here, and the menus are told right away.
    EndGame(false, 0.0f);
    if (pUI) {
        pUI->OnServerDisconnected(why);
    }
}

void CGame::ClearLevel()
{
    if (pWorld) {
        pWorld->Clear();
    }
    // The triggers are kept outside the world, so they are cleared even when there is none.
    GetTriggerManager().Clear();
}

std::string CGame::GetMapScript()
{
    return ConfigText("mapScript", kDefaultMapScript);
}

std::string CGame::GetMapPath()
{
    return ConfigText("mapPath", kDefaultMapPath);
}

// The order is binding. Shutdown needs the child pointers that ReleaseChildren sets to null,
// deleting the input saves the key bindings before the config is written, and the charset goes
// before the engine closes.
void CGame::OnShutdown()
{
    Shutdown();
    ReleaseChildren();
    Detach();
    if (CConfigSystem* config = GetConfigSystem()) {
        config->SaveConfig();
    }
    ReleaseShellParts();
    ShellCloseEngine();
}

void CGame::ReleaseShellParts()
{
    // The printer draws with the charset, so it is removed before the charset is destroyed.
    SetProfilerLinePrinter(nullptr);
    if (m_pCharset) {
        ShellCharsetCalls().destroy(m_pCharset);
        m_pCharset = nullptr;
    }
    // The system's clocks again.
    m_pMissionRun.reset();
}

void CGame::Shutdown()
{
    // The cursor Init hid goes back to the desktop, before the menus give back the one they showed: the
    // count the platform keeps for the process is as the game found it, for a game started again in it.
    ShowCursor(TRUE);
    // Whatever was being played, the ending countdown included, stops now.
    if (m_eState != kGameStateNone) {
        StopPlaying();
        m_eState = kGameStateNone;
    }
    // A client whose connection failed is still there when nothing is being played.
    GetMultiplayer().Shutdown();
    if (pModelManager) {
        // The models are released before the texture manager shuts down, and the model manager
        // itself stays attached until ReleaseChildren.
        pModelManager->ReleaseAll();
    }
    if (pUI) {
        pUI->Release();
    }
    if (pTextureManager) {
        pTextureManager->Shutdown();
    }
    delete pEffectManager;
    pEffectManager = nullptr;
    if (pAudio) {
        // Detached before it is deleted, so that the tree keeps no pointer to a dead child.
        pAudio->Detach();
        delete pAudio;
        pAudio = nullptr;
    }
    delete pAIManager;
    pAIManager = nullptr;
    if (pCameraManager) {
        // The input is deleted only later, in ReleaseChildren, and must not find a deleted camera
        // manager here meanwhile.
        GetInputNeighbours().pCameras = nullptr;
        pCameraManager->Detach();
        delete pCameraManager;
        pCameraManager = nullptr;
    }
    ShellDestroyCamera(m_pIdleCamera);
    m_pIdleCamera = nullptr;
}

// Of the entities here only the input is deleted. The menus, the world and the model manager are
// detached and their pointers dropped, to be fetched again through their access functions at the
// next start.
void CGame::ReleaseChildren()
{
    if (pUI) {
        pUI->Detach();
    }
    pUI = nullptr;
    if (pInput) {
        pInput->Detach();
        delete pInput;  // saves the key bindings
        pInput = nullptr;
    }
    if (pWorld) {
        pWorld->Detach();
    }
    pWorld = nullptr;
    if (pModelManager) {
        pModelManager->Detach();
    }
    pModelManager = nullptr;
    pTextureManager = nullptr;
}

// Tests for a mission run first and then for the options in a fixed order, so the first match
// decides. An argument that matches nothing leaves the start mode as it was, and one from a later
// call replaces an earlier choice.
void CGame::ParseCommandLine(const std::string& argument)
{
    if (const std::optional<SMissionRunSettings> run = ParseMissionRun(argument)) {
        m_pMissionRun = std::make_unique<CMissionRun>(*run);
        m_eStartMode = kStartModeSinglePlayer;
    } else if (argument.find("-single") != std::string::npos) {
        m_eStartMode = kStartModeSinglePlayer;
    } else if (argument.find("-server") != std::string::npos) {
        m_eStartMode = kStartModeServer;
    } else if (argument.find("-join") != std::string::npos) {
        // The host is everything after the first equals sign: -join=alpha gives alpha, while -join
        // and -join= both give an empty host and end the program.
        const std::string::size_type equals = argument.find('=');
        const std::string host = equals == std::string::npos ? "" : argument.substr(equals + 1);
        if (host.empty()) {
            ShellFatalError("-join needs the host to join: -join=HOST", kExitBadCommandLine);
        }
        m_strJoinHost = host;
        m_eStartMode = kStartModeJoin;
    }
}

}  // namespace gd
