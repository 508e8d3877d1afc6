/*
 * Describes the menu system as data: the screens, where their texts, boxes and buttons sit, and
 * which messages a button or keyframe sends. Small builders supply the common shapes; a screen is
 * either held until a button moves it on, or a run of fixed length with messages at set keyframes.
 * The tables are built on first use and handed out by reference. Screens name objects by path and
 * one another by label or frame name, all plain strings, so a renamed one has to change wherever
 * it appears.
 */
#include "content/builder/menu_layout.h"

#include "presentation/ui/menu_labels.h"

namespace content {

namespace {

constexpr float kLeftMargin = 74.0f;
constexpr float kTitleBaseline = 120.0f;
constexpr float kTitleHeight = 32.0f;
constexpr float kCaptionHeight = 16.0f;
constexpr float kBodyHeight = 12.0f;
constexpr float kWideLeft = 382.0f;
constexpr float kWideWidth = 260.0f;
constexpr float kWideHeight = 40.0f;
constexpr float kSmallWidth = 150.0f;
constexpr float kSmallHeight = 36.0f;
constexpr float kBottomRow = 660.0f;
// Back and Cancel stand right of the engine's logo, which every camera draws 16 pixels from the
// lower-left corner at a tenth of the screen's width (up to x 123 of the design on an 800 x 600 screen).
constexpr float kBackLeft = 150.0f;
constexpr float kCentre = kMenuWidth / 2.0f;

// The text boxes sit where the menus write into them: the name boxes anchored at x 280 around the
// line 257 from the top, at most 115 wide; the key names centred on x 342 (actions 1 to 8) and 762
// (9 and 10), the first on the line 278.5 from the top and each next one 30 lower.
constexpr SMenuRect kNameBox{270.0f, 242.0f, 135.0f, 30.0f};
constexpr float kKeyFirstBaseline = 278.5f;
constexpr float kKeyRowStep = 30.0f;
constexpr float kKeyBoxWidth = 160.0f;
constexpr float kKeyBoxHeight = 26.0f;

// The server list's rows fill x 74 to 795 and 255 to 475 from the top; the spawn map 734 to 968 and
// 238 to 471; the preparation bar 760 to 959 and 604 to 638.
constexpr SMenuRect kServerListBox{68.0f, 250.0f, 734.0f, 230.0f};
// Both frames leave 6 units around what the menus draw in them: the map spans 734 to 968, so its
// box starts at 728 and is 234 + 12 = 246 wide, and the bar spans 760 to 959, so its box starts at
// 754 and is 199 + 12 = 211 wide.
constexpr SMenuRect kSpawnMapBox{728.0f, 232.0f, 246.0f, 245.0f};
constexpr SMenuRect kPreparationBox{754.0f, 598.0f, 211.0f, 46.0f};

SMenuText Title(const std::string& text)
{
    return SMenuText{text, EMenuFont::kTitle, kTitleHeight, kLeftMargin, kTitleBaseline, false, false};
}

SMenuText Caption(const std::string& text, float x, float baseline)
{
    return SMenuText{text, EMenuFont::kCaption, kCaptionHeight, x, baseline, false, false};
}

SMenuText Line(const std::string& text, float baseline)
{
    return SMenuText{text, EMenuFont::kBody, kBodyHeight, kLeftMargin, baseline, false, true};
}

SMenuText Centred(const std::string& text, EMenuFont font, float height, float baseline)
{
    return SMenuText{text, font, height, kCentre, baseline, true, false};
}

// Makes the messages of a button that leaves its screen: the labels in the order given, then the
// play. The play comes last so that the labels, the next screen's among them, are out before the
// track moves into the fade. Go({"nxfrMain"}) gives User("nxfrMain"), PlayRoot().
std::vector<SMenuMessage> Go(const std::vector<std::string>& labels)
{
    std::vector<SMenuMessage> messages;
    for (const std::string& label : labels) {
        messages.push_back(User(label));
    }
    messages.push_back(PlayRoot());
    return messages;
}

// For buttons that act without playing the track: the screen stays held, and any move away is up
// to whatever receives the label.
std::vector<SMenuMessage> Post(const std::string& label)
{
    return {User(label)};
}

// Wide buttons share a left edge and a width, so a column needs only the tops: at steps of 60,
// buttons 40 high leave gaps of 20.
SMenuButton Wide(const std::string& caption, float y, std::vector<SMenuMessage> release)
{
    return SMenuButton{caption, SMenuRect{kWideLeft, y, kWideWidth, kWideHeight}, EMenuLook::kWide, std::move(release)};
}

SMenuButton Small(const std::string& caption, float x, float y, std::vector<SMenuMessage> release)
{
    return SMenuButton{caption, SMenuRect{x, y, kSmallWidth, kSmallHeight}, EMenuLook::kSmall, std::move(release)};
}

SMenuButton Back(const std::vector<std::string>& labels)
{
    return Small("Back", kBackLeft, kBottomRow, Go(labels));
}

SMenuButton Box(const SMenuRect& rect, const std::string& label)
{
    return SMenuButton{"", rect, EMenuLook::kTextBox, Post(label)};
}

// An on and an off button for a check object on the row whose top is y.
std::vector<SMenuButton> OnOff(const std::string& on, const std::string& off, const std::string& path, float y)
{
    // The label reports the new setting and the object message shows it, keyframe 1 for on and 0
    // for off. The path has to be one from MenuObjects(). Its rectangle there starts 2 below y and
    // is 26 high against the buttons' 30, so for y 322 both have their middle at 337.
    return {
        SMenuButton{"On", SMenuRect{470.0f, y, 70.0f, 30.0f}, EMenuLook::kSmall, {User(on), ObjectFrame(path, 1)}},
        SMenuButton{"Off", SMenuRect{550.0f, y, 70.0f, 30.0f}, EMenuLook::kSmall, {User(off), ObjectFrame(path, 0)}}};
}

// Starts from a value-initialised screen, so boxes, entry labels and objects stay empty unless the
// caller adds them afterwards.
SMenuScreen Held(const std::string& frame, std::vector<SMenuText> texts, std::vector<SMenuButton> buttons)
{
    SMenuScreen screen{};
    screen.frame = frame;
    screen.kind = EMenuScreen::kHeld;
    screen.texts = std::move(texts);
    screen.buttons = std::move(buttons);
    return screen;
}

// Each pair in lists is a keyframe, counted within this run, and the messages sent there. Every
// run here has a list on its last keyframe, equal to length; a changed length means moving that
// list as well.
SMenuScreen Run(const std::string& frame, std::int32_t length,
                std::vector<std::pair<std::int32_t, std::vector<SMenuMessage>>> lists)
{
    SMenuScreen screen{};
    screen.frame = frame;
    screen.kind = EMenuScreen::kRun;
    screen.length = length;
    screen.lists = std::move(lists);
    return screen;
}

// A question with a yes and a no.
SMenuScreen Question(const std::string& frame, const std::string& title, const std::string& question,
                     std::vector<SMenuMessage> yes, std::vector<SMenuMessage> no)
{
    // Yes covers x 352 to 502 and No 522 to 672, 10 units either side of 512. Both lists must
    // contain the play themselves, which callers get from Go().
    return Held(frame, {Title(title), Centred(question, EMenuFont::kCaption, kCaptionHeight, 340.0f)},
                {Small("Yes", 352.0f, 400.0f, std::move(yes)), Small("No", 522.0f, 400.0f, std::move(no))});
}

// A notice with one button back to the main menu, leaving room at the top for the menus' end text.
SMenuScreen Notice(const std::string& frame, const std::string& title, const std::string& text)
{
    return Held(frame,
                {Centred(title, EMenuFont::kTitle, kTitleHeight, 260.0f),
                 Centred(text, EMenuFont::kCaption, kCaptionHeight, 340.0f)},
                {Small("OK", kCentre - kSmallWidth / 2.0f, 480.0f, Go({"nxfrMain"}))});
}

SMenuScreen Intro()
{
    SMenuScreen screen = Run("frIntro", 48, {{48, {User("nxfrMain"), User("changeFrame")}}});
    const char* const lines[3] = {"Skarnholm Valley", "The Korvath is coming", "Hold the crossing"};
    for (std::int32_t i = 0; i < 3; ++i) {
        // The three lines take turns over 0 to 16, 16 to 32 and 32 to 46, so the last one ends 2
        // keyframes before the run does.
        screen.cues.push_back(
            SMenuCue{Centred(lines[i], EMenuFont::kTitle, 40.0f, 390.0f), 16 * i, i == 2 ? 46 : 16 * (i + 1), true});
    }
    screen.fadesOut = true;
    return screen;
}

SMenuScreen Loading()
{
    // The last keyframe names this same screen as the next one, so the run asks to be started over
    // each time it ends.
    SMenuScreen screen =
        Run("frLoading", 8, {{4, {User("lastLoadingFrame")}}, {8, {User("nxfrLoading"), User("changeFrame")}}});
    screen.texts = {Centred("Loading", EMenuFont::kTitle, kTitleHeight, 390.0f)};
    for (std::int32_t dot = 0; dot < 3; ++dot) {
        const SMenuText text{
            ".", EMenuFont::kTitle, kTitleHeight, 580.0f + 14.0f * static_cast<float>(dot), 390.0f, false, false};
        // The dots start at keyframes 2, 4 and 6 and all end at 8, so they build up to three and
        // go together. Each is a text of its own, at x 580, 594 and 608, because adding dots to
        // the centred word would shift it.
        screen.cues.push_back(SMenuCue{text, 2 + 2 * dot, 8, false});
    }
    screen.playsOnEntry = true;
    return screen;
}

SMenuScreen Exiting()
{
    SMenuScreen screen = Run("frExiting", 4, {{4, {User("QUIT")}}});
    screen.cues = {SMenuCue{Centred("See you on the road", EMenuFont::kTitle, kTitleHeight, 390.0f), 0, 4, false}};
    screen.fadesOut = true;
    return screen;
}

SMenuScreen Controls()
{
    // The two arrays are matched by index: actions[i] is the caption beside the box that posts
    // boxes[i], so they have to be reordered together.
    const char* const actions[10] = {"Forward",   "Brake / Reverse", "Steer left", "Steer right", "Fire",
                                     "Equipment", "Show map",        "Turbo",      "Give up car", "Objectives"};
    const char* const boxes[10] = {"onTextBoxForwardbtn",  "onTextBoxStopbtn",  "onTextBoxLeftbtn",
                                   "onTextBoxRightbtn",    "onTextBoxFirebtn",  "onTextBoxEquipmentbtn",
                                   "onTextBoxShowMapbtn",  "onTextBoxTurbobtn", "onSuicidebtn",
                                   "onTextBoxObjectivebtn"};
    SMenuScreen screen = Held("frControls", {Title("Controls")}, {});
    for (std::int32_t i = 0; i < 10; ++i) {
        const bool second = i >= 8;
        // Eight rows fill the left column, then the count starts again at the top of the right
        // one: i = 7 gives 278.5 + 210 = 488.5 and i = 8 gives 278.5.
        const float baseline = kKeyFirstBaseline + kKeyRowStep * static_cast<float>(second ? i - 8 : i);
        const float centre = second ? 762.0f : 342.0f;
        screen.texts.push_back(Caption(actions[i], second ? 520.0f : kLeftMargin, baseline));
        // Centred on the column of key names and starting 19 above the baseline: for i = 0 the box
        // covers x 262 to 422 and y 259.5 to 285.5. At 26 high and a step of 30, neighbouring
        // boxes stay 4 apart.
        screen.buttons.push_back(
            Box(SMenuRect{centre - kKeyBoxWidth / 2.0f, baseline - 19.0f, kKeyBoxWidth, kKeyBoxHeight}, boxes[i]));
    }
    screen.texts.push_back(Caption("Invert mouse", kLeftMargin, 552.0f));
    screen.texts.push_back(Caption("Mouse sensitivity", kLeftMargin, 602.0f));
    // The range-for keeps the temporary vector alive until the loop ends, so its buttons can be
    // moved out instead of copied.
    for (SMenuButton& button : OnOff("onCheckBoxInvertYOnbtn", "onCheckBoxInvertYOffbtn", "/InvertY/", 532.0f)) {
        screen.buttons.push_back(std::move(button));
    }
    screen.buttons.push_back(Small("Defaults", 600.0f, kBottomRow, Post("onSetToDefaultsControlsbtn")));
    screen.buttons.push_back(Small("Apply", 770.0f, kBottomRow, Post("onApplyChangesControlsbtn")));
    // The key bindings are read again while the controls page is still open.
    screen.buttons.push_back(Back({"onBackbtn", "ConfigOff", "nxfrOptions"}));
    // Entry posts "ConfigOn", and Back, the one button here that plays the track, posts
    // "ConfigOff". Another button that leaves this page would have to post it too.
    screen.entryLabels = {"ConfigOn"};
    screen.objects = {"/InvertY/", "/MouseSensScrollBar/"};
    return screen;
}

// A row is spread over three places: the caption's baseline, the top given to OnOff(), 20 above it
// (342 and 322, 392 and 372), and the object's rectangle in MenuObjects(). They have to move
// together. The name box runs from x 270 to 405, which leaves 10 on both sides of the longest
// name.
SMenuScreen PlayerSettings()
{
    SMenuScreen screen =
        Held("frPlayerSettings",
             {Title("Player Settings"), Caption("Player name", kLeftMargin, 262.0f),
              Caption("Show crosshair", kLeftMargin, 342.0f), Caption("Crosshair info", kLeftMargin, 392.0f)},
             {Box(kNameBox, "onPlayerNamebtn")});
    for (SMenuButton& button : OnOff("onShowCrosshairOnbtn", "onShowCrosshairOffbtn", "/CrossHair/", 322.0f)) {
        screen.buttons.push_back(std::move(button));
    }
    for (SMenuButton& button :
         OnOff("onShowCrosshairInfoOnbtn", "onShowCrosshairInfoOffbtn", "/CrossHairInfo/", 372.0f)) {
        screen.buttons.push_back(std::move(button));
    }
    screen.buttons.push_back(Back({"PlayerSettingsPageOff", "nxfrOptions"}));
    screen.entryLabels = {"PlayerSettingsPageOn"};
    screen.objects = {"/CrossHair/", "/CrossHairInfo/"};
    return screen;
}

// The arrows stand 10 clear of the vehicle object, which covers x 180 to 420, and share its middle
// height: 355 + 20 = 300 + 75 = 375. None of the buttons listed here plays the track; that message
// belongs to SpawnButton(), which is placed through the "/SpawnButton/" object. The page's closing
// label is posted by the run "frSelectionOff", not by a button.
SMenuScreen Selection()
{
    SMenuScreen screen = Held(
        "frSelection",
        {Title("Choose Your Car"), Caption("Reinforcements", 700.0f, 125.0f), Caption("Cost", 490.0f, 231.0f),
         Caption("Preparation", 760.0f, 590.0f)},
        {SMenuButton{"<", SMenuRect{120.0f, 355.0f, 50.0f, 40.0f}, EMenuLook::kSmall, Post("onVehicleLeftbtn")},
         SMenuButton{">", SMenuRect{430.0f, 355.0f, 50.0f, 40.0f}, EMenuLook::kSmall, Post("onVehicleRightbtn")},
         SMenuButton{"Most Needed", SMenuRect{180.0f, 480.0f, 240.0f, 36.0f}, EMenuLook::kSmall, Post("onMostNeedbtn")},
         Small("Cancel", kBackLeft, kBottomRow, Post("onCancelbtn"))});
    screen.boxes = {kSpawnMapBox, kPreparationBox};
    screen.entryLabels = {"VehicleSelectionPageOn"};
    screen.objects = {"/SelectedVehicle/", "/SpawnButton/"};
    return screen;
}

std::vector<SMenuScreen> Screens()
{
    std::vector<SMenuScreen> screens;
    screens.push_back(Held("frSplash",
                           {Centred("SKARNHOLM", EMenuFont::kTitle, 64.0f, 300.0f),
                            Centred("Vehicle combat in the valley", EMenuFont::kCaption, kCaptionHeight, 345.0f)},
                           {Wide("Launch", 480.0f, Go({"onLaunchbtn"}))}));
    screens.push_back(Intro());
    // Options and Exit can be reached from this menu and from the game menu below, so their way
    // back posts "nxfrCurrentMain" instead of naming one of the two.
    screens.push_back(
        Held("frMain", {Title("Main Menu")},
             {Wide("Single Player", 250.0f, Go({"nxfrSinglePlayer"})),
              Wide("Multiplayer", 310.0f, Go({"nxfrMultiplayerServer"})), Wide("Options", 370.0f, Go({"nxfrOptions"})),
              Wide("Credits", 430.0f, Go({"nxfrCredits"})), Wide("Exit", 490.0f, Go({"nxfrExitToWindows"}))}));
    screens.push_back(
        Held("frMainIG", {Title("Game Menu")},
             {Wide("Resume Game", 250.0f, Go({"nxfrResumeGame"})), Wide("Options", 310.0f, Go({"nxfrOptions"})),
              Wide("End Game", 370.0f, Go({"nxfrEndGame"})), Wide("Exit", 430.0f, Go({"nxfrExitToWindows"}))}));

    // Create and Back play the track, so they post "MultiplayerPageOff" first. Refresh and Join
    // only post their label, and the page stays open behind them.
    SMenuScreen servers =
        Held("frMultiplayerServer",
             {Title("Multiplayer"), Caption("Server", 74.0f, 242.0f), Caption("Map", 260.0f, 242.0f),
              Caption("Players", 505.0f, 242.0f), Caption("Ping", 585.0f, 242.0f), Caption("Type", 670.0f, 242.0f)},
             {Small("Refresh", 830.0f, 255.0f, Post("onRefreshListbtn")),
              Small("Join", 830.0f, 305.0f, Post("onJoinGamebtn")),
              Small("Create", 830.0f, 355.0f, Go({"MultiplayerPageOff", "nxfrMultiplayerCreate"})),
              Back({"MultiplayerPageOff", "nxfrMain"})});
    servers.boxes = {kServerListBox};
    servers.entryLabels = {"MultiplayerPageOn"};
    screens.push_back(servers);

    screens.push_back(Held("frOptions", {Title("Options")},
                           {Wide("Player Settings", 250.0f, Go({"nxfrPlayerSettings"})),
                            Wide("Audio & Video", 310.0f, Go({"nxfrAudioVideo"})),
                            Wide("Controls", 370.0f, Go({"nxfrControls"})), Back({"nxfrCurrentMain"})}));

    // Start Server sends its labels in a fixed order: the page closes, the server is asked for,
    // and then the loading screen is named as the next one.
    SMenuScreen create =
        Held("frMultiplayerCreate", {Title("Create a Server"), Caption("Server name", kLeftMargin, 262.0f)},
             {Box(kNameBox, "onTextBoxServerNamebtn"),
              Wide("Start Server", 400.0f, Go({"MultiplayerCreatePageOff", "onStartServerbtn", "nxfrLoading"})),
              Back({"MultiplayerCreatePageOff", "nxfrMultiplayerServer"})});
    create.entryLabels = {"MultiplayerCreatePageOn"};
    screens.push_back(create);

    screens.push_back(
        Held("frSinglePlayer",
             {Title("Single Player"), Line("Take a light, medium or heavy car into the valley.", 200.0f),
              Line("See the fuel tankers through to the crossing before the Korvath finds them.", 220.0f)},
             {Wide("New Game", 400.0f, Go({"onNewGamebtn", "nxfrLoading"})), Back({"nxfrMain"})}));
    screens.push_back(PlayerSettings());

    SMenuScreen audio = Held("frAudioVideo", {Title("Audio & Video"), Caption("Volume", kLeftMargin, 292.0f)},
                             {Small("Defaults", 270.0f, 400.0f, Post("onSetToDefaultsAudioVideobtn")),
                              Small("Apply", 440.0f, 400.0f, Post("onApplyChangesAudioVideobtn")),
                              Back({"onAudioVideoOff", "nxfrOptions"})});
    audio.entryLabels = {"onAudioVideoOn"};
    audio.objects = {"/AudioVolumeScrollBar/"};
    screens.push_back(audio);

    screens.push_back(Controls());
    screens.push_back(Question("frExitToWindows", "Exit", "Leave the valley for the desktop?",
                               Go({"onYesExitToWindowbtn", "nxfrExiting"}),
                               Go({"onNoExitToWindowsbtn", "nxfrCurrentMain"})));
    // Yes names no next screen, unlike the other answers to these questions, so where the track
    // goes is left to the receiver of its label.
    screens.push_back(Question("frRestartLevel", "Restart Level", "Start the level again?",
                               Go({"onYesRestartLevelbtn"}), Go({"onNoRestartLevelbtn", "nxfrMainIG"})));
    screens.push_back(Question("frEndCurrentGame", "End Game", "End the current game?",
                               Go({"onYesEndCurrentGamebtn", "nxfrMain"}),
                               Go({"onNoEndCurrentGamebtn", "nxfrMainIG"})));
    screens.push_back(Held("frCredits",
                           {Title("Credits"), Line("Design, code, pictures and sounds: the Skarnholm team", 200.0f),
                            Line("Rendering: the Oxmire engine", 220.0f), Line("Thanks for driving.", 260.0f)},
                           {Back({"nxfrMain"})}));
    screens.push_back(Exiting());
    screens.push_back(Loading());
    screens.push_back(Notice("frConnectionFailed", "Connection Failed", "This game could not join the server."));
    screens.push_back(Notice("frServerDisconnected", "Disconnected", "The connection to the server ended."));
    screens.push_back(Selection());

    // Follows the vehicle page: the page is closed at keyframe 1, and the last list stops the root
    // track itself, which no other list here does. The name in panelOf has to equal the frame name
    // given in Selection(), and both screens name the same two objects.
    SMenuScreen selectionOff =
        Run("frSelectionOff", 2,
            {{1, {User("VehicleSelectionPageOff")}}, {2, {User("changeFrame"), User("nxfrDeactivate"), StopRoot()}}});
    selectionOff.panelOf = "frSelection";
    selectionOff.objects = {"/SelectedVehicle/", "/SpawnButton/"};
    selectionOff.fadesOut = true;
    screens.push_back(selectionOff);

    screens.push_back(Notice("frFailed", "Mission Failed", "The valley is lost."));
    screens.push_back(Notice("frSuccessful", "Mission Accomplished", "The tankers made it through."));
    return screens;
}

}  // namespace

SMenuMessage User(const std::string& label)
{
    return SMenuMessage{EMenuMove::kUser, label, 0};
}

SMenuMessage PlayRoot()
{
    return SMenuMessage{EMenuMove::kPlayRoot, "", 0};
}

SMenuMessage StopRoot()
{
    return SMenuMessage{EMenuMove::kStopRoot, "", 0};
}

SMenuMessage StopObject(const std::string& path)
{
    return SMenuMessage{EMenuMove::kStopObject, path, 0};
}

// The keyframe counts within the object's own sub-animation, not along the screens' track. The
// path is written as in MenuObjects(), with both slashes.
SMenuMessage ObjectFrame(const std::string& path, std::int32_t keyframe)
{
    return SMenuMessage{EMenuMove::kObjectFrame, path, keyframe};
}

// Built on the first call and kept until the program ends, so the reference stays valid. The
// language runs the initialisation of a local static once, even when several threads arrive
// together.
const std::vector<SMenuScreen>& MenuScreens()
{
    static const std::vector<SMenuScreen> screens = Screens();
    return screens;
}

const std::vector<SMenuObject>& MenuObjects()
{
    // "/SpawnButton/" has to stay last, because SpawnButton() takes its rectangle from back().
    // Only the two scroll bars carry a label of their own.
    static const std::vector<SMenuObject> objects = {
        {"/CrossHair/", EMenuObject::kCheck, SMenuRect{420.0f, 324.0f, 26.0f, 26.0f}, ""},
        {"/CrossHairInfo/", EMenuObject::kCheck, SMenuRect{420.0f, 374.0f, 26.0f, 26.0f}, ""},
        {"/InvertY/", EMenuObject::kCheck, SMenuRect{420.0f, 534.0f, 26.0f, 26.0f}, ""},
        {"/AudioVolumeScrollBar/", EMenuObject::kScrollBar, SMenuRect{270.0f, 276.0f, 400.0f, 24.0f},
         "onAudioVolScrollOn"},
        {"/MouseSensScrollBar/", EMenuObject::kScrollBar, SMenuRect{270.0f, 586.0f, 400.0f, 24.0f},
         "onMouseSensScrollOn"},
        {"/SelectedVehicle/", EMenuObject::kVehicle, SMenuRect{180.0f, 300.0f, 240.0f, 150.0f}, ""},
        {"/SpawnButton/", EMenuObject::kSpawn, SMenuRect{800.0f, kBottomRow, kSmallWidth, kSmallHeight}, ""},
    };
    return objects;
}

// Copies its rectangle from the object table, so button and object coincide without a second set
// of numbers. Calling MenuObjects() during its own initialisation is enough to have that table
// ready, whichever of the two is asked for first. The list is written out here because Go() would
// put the play last and has no place for an object message.
const SMenuButton& SpawnButton()
{
    // Pressed, it greys at once, so that a second press cannot ask for a second spawn.
    static const SMenuButton button{"Spawn",
                                    MenuObjects().back().rect,
                                    EMenuLook::kSmall,
                                    {PlayRoot(), ObjectFrame("/SpawnButton/", 0), User("onSpawnbtn")}};
    return button;
}

// The name comes from the same label code as the other message names, so the spelling is kept in
// one place.
std::string ScrollLabel(std::int32_t position)
{
    return gd::ScrollLabelName(position);
}

const std::vector<std::string>& MenuMessageLabels()
{
    // The order carries the index: the label with value n stands at n, and scroll position p
    // follows at gd::kMenuLabelCount + p. Positions run from 0 to kMenuScrollPositions - 1.
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> names;
        for (std::int32_t label = 0; label < gd::kMenuLabelCount; ++label) {
            names.emplace_back(gd::MenuLabelName(static_cast<gd::EMenuLabel>(label)));
        }
        for (std::int32_t position = 0; position < kMenuScrollPositions; ++position) {
            names.push_back(ScrollLabel(position));
        }
        return names;
    }();
    return labels;
}

}  // namespace content
