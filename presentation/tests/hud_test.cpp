/*
 * Checks the HUD by rendering single frames into a recorder that keeps the texts, quads and render
 * states for comparison. The fixture installs the option lookup, a hand-filled world, the painter
 * and a camera with a raster; a test then changes the world or the options, calls Draw and
 * compares the record with positions worked out by hand. Options, world and screen size are set
 * through free functions and outlive a fixture, so TearDown resets them. Quad coordinates run down
 * from the top left, while text coordinates run up from the bottom left. Tests that turn the car
 * or move the Korvath call UpdateRadar before Draw, since heading and bearing are worked out
 * there.
 */
#include "base/config_calls.h"
#include "base/entity.h"
#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/hud/hud.h"
#include "presentation/hud/hud_neighbours.h"
#include "presentation/hud/hud_screen_size.h"
#include "presentation/tests/hud_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace gd {
namespace {

using test::CHudRecorder;
using test::SRecordedQuad;
using test::SRecordedText;

constexpr float kPi = 3.1415927f;

// The level as a test lays it out.
class CTestHudWorld : public CHudWorld {
public:
    // An entity that was not put into the map gives false and leaves *reading untouched. The comma
    // expression copies the reading first and then yields true, so the copy happens on a hit
    // alone.
    bool ReadEntity(const CEntity& entity, SHudEntity* reading) const override
    {
        const auto found = entities.find(&entity);
        return found != entities.end() && (*reading = found->second, true);
    }
    bool ReadVehicle(const CEntity& entity, SHudVehicle* reading) const override
    {
        const auto found = vehicles.find(&entity);
        return found != vehicles.end() && (*reading = found->second, true);
    }
    void ReadScene(SHudScene* out) const override { *out = scene; }
    SHudLevel ReadLevel() const override { return level; }
    // The repair action alone has a name here. An empty repairKey stands for an unbound key, which
    // the prompt test uses to get the "Press ESC" text.
    std::string GetActionKeyName(EKeyAction action) const override
    {
        return action == kKeyActionEquipment ? repairKey : "";
    }

    // Keyed by address, so the entities have to outlive the entries. Tests with a local CEntity
    // end before the fixture's next frame could look it up.
    std::map<const CEntity*, SHudEntity> entities;
    std::map<const CEntity*, SHudVehicle> vehicles;
    SHudScene scene;
    SHudLevel level{"testmap_radar.png", "testmap_ingame.png", "tanker_objective.png", "Escort 3 tankers",
                    "Destroy the Korvath"};
    std::string repairKey = "MOUSE2";
};

// Compared with exact float equality, so expected values must be written with arithmetic that
// gives the same floats as the HUD. Results that go through a rotation are compared with
// EXPECT_NEAR on the centre instead.
struct SRect {
    float left, top, right, bottom;
    bool operator==(const SRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// Lets GoogleTest print both rectangles in readable form when an EXPECT_EQ on them fails.
std::ostream& operator<<(std::ostream& out, const SRect& r)
{
    return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

// An upright quad's rectangle: the top-left corner is the third, the bottom-right the second.
SRect RectOf(const SRecordedQuad& quad)
{
    return {quad.corners[2].x, quad.corners[2].y, quad.corners[1].x, quad.corners[1].y};
}

// The mean of the four corners does not depend on their order or on a rotation about the middle,
// so it also serves turned quads such as the radar map.
ox::Vector2 CentreOf(const SRecordedQuad& quad)
{
    float x = 0.0f;
    float y = 0.0f;
    for (const ox::Vector2& corner : quad.corners) {
        x += corner.x / 4;
        y += corner.y / 4;
    }
    return {x, y};
}

// Answers option queries from a static map. Being static, it needs no capture in the lambda below,
// and it keeps its contents between tests until SetUp clears it.
struct SOptions {
    static inline std::map<std::string, bool> values;
    static SConfigCalls Calls()
    {
        SConfigCalls calls = DefaultConfigCalls();
        // An option missing from the map gives false and leaves out as the caller set it, so the
        // HUD's own default applies. A test therefore sets an option just when its value matters.
        calls.getElementBool = [](const std::string& name, bool& out) {
            const auto found = values.find(name);
            return found != values.end() && (out = found->second, true);
        };
        return calls;
    }
};

class Hud : public ::testing::Test {
protected:
    // The painter has to be in place before LoadResources and LoadTextures, because the HUD gets
    // its fonts and textures through it. The map is cleared first so that no option of an earlier
    // test reaches this one.
    void SetUp() override
    {
        SOptions::values.clear();
        m_configCalls = SOptions::Calls();
        SetConfigCalls(&m_configCalls);
        SetHudWorld(&m_world);
        m_hud.SetPainter(&m_recorder);
        m_hud.LoadResources();
        m_hud.LoadTextures();
        m_camera.frameBuffer = &m_raster;
        m_camera.nearPlane = 0.5f;
        Resize(1024, 768);
        m_view.iMode = CCameraEntity::kModeFollowing;
        m_view.pCamera = &m_camera;
        m_view.pTarget = &m_car;
        m_world.entities[&m_car] = Car(500.0f, 500.0f);
        m_world.vehicles[&m_car] = {};
        m_world.vehicles[&m_car].bLocalPlayer = true;
        m_world.scene.pLocalVehicle = &m_car;
        // This is a copy, not a reference. A test that later changes entities[&m_car] must assign
        // scene.localVehicle again if the level map is to show the new place; the radar and the
        // panel tests change the map entry alone.
        m_world.scene.localVehicle = m_world.entities[&m_car];
    }
    // The resources are released while the painter is still set. The global pointers to the world
    // and the option calls are then cleared, since both objects are members of this fixture and
    // die with it. The screen size is reset because a rendered frame stores it globally.
    void TearDown() override
    {
        m_view.pCamera = nullptr;
        m_hud.ReleaseResources();
        m_hud.SetPainter(nullptr);
        SetHudWorld(nullptr);
        SetConfigCalls(nullptr);
        SetHudScreenSize({});
    }

    // A living car at full health, 100 of 100, facing +z by default. With that heading the radar
    // is unturned, which keeps the expected offsets simple.
    static SHudEntity Car(float x, float z, float forwardX = 0.0f, float forwardZ = 1.0f)
    {
        SHudEntity car;
        car.fX = x;
        car.fZ = z;
        car.fForwardX = forwardX;
        car.fForwardZ = forwardZ;
        car.bAlive = true;
        car.fHealth = 100.0f;
        car.fMaxHealth = 100.0f;
        return car;
    }
    // Changes the raster that the camera already points to. The HUD picks up the new size during
    // the next Render, so a Draw has to follow before anything is checked.
    void Resize(int width, int height)
    {
        m_raster.width = width;
        m_raster.height = height;
    }
    // One frame for the followed car, which is the local player's unless said otherwise.
    void Draw(float dt = 0.0f) { Draw(&m_car, dt); }
    // The recorder is emptied first, so a test sees the quads and texts of this one frame. With
    // the default dt of 0 the message lines do not age, and repeated draws leave them as they
    // were.
    void Draw(const CEntity* roadWarrior, float dt = 0.0f)
    {
        m_recorder.Clear();
        m_hud.Render(m_view, dt, roadWarrior);
    }
    // Keeps the drawing order, so comparing the whole vector checks the order and the absence of
    // other texts in that font as well.
    std::vector<std::string> Texts(const std::string& font) const
    {
        std::vector<std::string> texts;
        for (const SRecordedText& text : m_recorder.TextsIn(font)) {
            texts.push_back(text.strText);
        }
        return texts;
    }
    // Matches the complete string and returns the first hit. The pointer leads into the recorder's
    // own list, which the next Draw clears, so it must not be kept across frames.
    const SRecordedText* FindText(const std::string& wanted) const
    {
        for (const SRecordedText& text : m_recorder.texts) {
            if (text.strText == wanted) {
                return &text;
            }
        }
        return nullptr;
    }

    SConfigCalls m_configCalls;
    CTestHudWorld m_world;
    CHudRecorder m_recorder;
    CHud m_hud;
    ox::Raster m_raster{};
    ox::Camera m_camera{};
    CCameraEntity m_view;
    CEntity m_car;
};

TEST_F(Hud, ANinthLineDropsTheOldestOfItsList)
{
    for (int line = 1; line <= 9; ++line) {
        m_hud.AddMessage("message " + std::to_string(line));
        m_hud.AddDebugLine("chat " + std::to_string(line));
    }
    ASSERT_EQ(m_hud.GetMessages().size(), 8u);
    EXPECT_EQ(m_hud.GetMessages().front(), "message 2");
    ASSERT_EQ(m_hud.GetDebugLines().size(), 8u);
    EXPECT_EQ(m_hud.GetDebugLines().front(), "chat 2");
    m_hud.ClearMessages();
    EXPECT_TRUE(m_hud.GetMessages().empty());
    EXPECT_EQ(m_hud.GetDebugLines().size(), 8u) << "the objectives key leaves the chat lines";
}

TEST_F(Hud, LinesAreOpaqueForNineSecondsThenFadeInTheTenth)
{
    m_hud.AddMessage("Depot captured");
    // Each frame shows the line at the age the frames before it reached, then ages it by its own dt.
    const struct {
        float dt;
        int alpha;  // -1: gone
    } frames[] = {{8.75f, 255}, {0.25f, 255}, {0.5f, 255}, {0.25f, 127}, {0.25f, 63}, {0.0f, -1}};
    for (const auto& frame : frames) {
        Draw(frame.dt);
        const SRecordedText* shown = FindText("Depot captured");
        if (frame.alpha < 0) {
            EXPECT_EQ(shown, nullptr) << "gone at 10 s";
            EXPECT_TRUE(m_hud.GetMessages().empty());
            continue;
        }
        ASSERT_NE(shown, nullptr) << frame.dt;
        EXPECT_EQ(shown->colour.a, frame.alpha) << frame.dt;
    }
}

TEST_F(Hud, ChatLinesRunDownFromTheTopAndEventMessagesUpFromTheNewestCentred)
{
    m_hud.AddDebugLine("first");
    m_hud.AddDebugLine("second");
    m_hud.AddMessage("older");
    m_hud.AddMessage("newest");
    Draw();
    const std::vector<SRecordedText> chat = m_recorder.TextsIn("Pakenham16");
    // At least two rather than exactly two, since the repair prompt uses this font as well; the
    // objectives likewise share the event messages' font.
    ASSERT_GE(chat.size(), 2u);
    EXPECT_EQ(chat[0].strText, "first");
    EXPECT_EQ(chat[0].fX, 0.0f);
    EXPECT_EQ(chat[0].fY, 768.0f - 16.0f);
    EXPECT_EQ(chat[1].fY, 768.0f - 32.0f);
    const std::vector<SRecordedText> events = m_recorder.TextsIn("gunship12");
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].strText, "newest");
    // A recorded character is half as wide as the font is high. "newest" has 6 characters in a 12
    // pixel font, so it is 36 wide and starts 18 left of the middle, at 494.
    EXPECT_EQ(events[0].fX, 512.0f - 0.5f * 12.0f * 6 / 2);
    EXPECT_EQ(events[0].fY, 768.0f - 320.0f + 12.0f);
    EXPECT_EQ(events[1].strText, "older");
    // Text y grows upwards, so 472 against 460 puts the older message one line above the newest.
    EXPECT_EQ(events[1].fY, 768.0f - 320.0f + 24.0f);
}

// The crosshair needs two things at once: the option is on, and the followed car is the scene's
// local vehicle. The comparison is by pointer, so two null pointers count as equal and show it,
// while null against a real car does not.
TEST_F(Hud, TheCrosshairBelongsToTheLocalPlayersOwnViewAndItsOption)
{
    CEntity other;
    m_world.vehicles[&other] = {};
    const struct {
        const char* name;
        const CEntity* roadWarrior;
        const CEntity* local;
        bool option;
        bool shown;
    } cases[] = {
        {"the local car", &m_car, &m_car, true, true},
        {"the local car, option off", &m_car, &m_car, false, false},
        {"neither a car nor a local car", nullptr, nullptr, true, true},
        {"another player's car", &other, &m_car, true, false},
        {"the Korvath's view with a local car", nullptr, &m_car, true, false},
    };
    for (const auto& c : cases) {
        SOptions::values["showCrosshair"] = c.option;
        m_world.scene.pLocalVehicle = c.local;
        Draw(c.roadWarrior);
        const std::vector<SRecordedQuad> crosshair = m_recorder.QuadsOf("crosshair.png");
        ASSERT_EQ(crosshair.size(), c.shown ? 1u : 0u) << c.name;
        if (c.shown) {
            // A 64 pixel square around the middle of the screen at (512, 384). The depth expected
            // next comes from the near plane of 0.5 set in SetUp, 1 / 0.5 = 2.
            EXPECT_EQ(RectOf(crosshair[0]), (SRect{480, 352, 544, 416})) << c.name;
            EXPECT_EQ(crosshair[0].fReciprocalZ, 2.0f) << "1 / the near clip distance";
        }
    }
}

TEST_F(Hud, TheTargetsNameTakesItsSidesColourAndItsBarItsHealth)
{
    const struct {
        std::int32_t side;
        SHudColour colour;
    } sides[] = {{0, {20, 255, 0, 255}},
                 {1, {255, 255, 0, 255}},
                 {2, {255, 60, 40, 255}},
                 {3, {255, 255, 255, 255}},
                 {-7, {255, 255, 255, 255}}};
    for (const auto& c : sides) {
        SCrosshairTarget target;
        target.iSide = c.side;
        target.strName = "Depot";
        m_hud.SetCrosshairTarget(&target);
        Draw();
        const SRecordedText* name = FindText("Depot");
        ASSERT_NE(name, nullptr) << c.side;
        EXPECT_EQ(name->colour.r, c.colour.r) << c.side;
        EXPECT_EQ(name->colour.g, c.colour.g) << c.side;
        EXPECT_EQ(name->colour.b, c.colour.b) << c.side;
        // Five characters of 8 pixels make 40, so the name starts 20 left of the middle, at 492.
        EXPECT_EQ(name->fX, 512.0f - 0.5f * 16.0f * 5 / 2);
        EXPECT_EQ(name->fY, 384.0f + 34.0f + 16.0f);
    }

    const struct {
        float health, maxHealth, width;
    } bars[] = {{50, 200, 11.25f}, {200, 200, 45.0f}, {50, 0, 0.0f}, {50, -10, 0.0f}};
    for (const auto& c : bars) {
        SCrosshairTarget target;
        target.strName = "Tanker";
        target.fHealth = c.health;
        target.fMaxHealth = c.maxHealth;
        target.bDamageable = true;
        m_hud.SetCrosshairTarget(&target);
        Draw();
        ASSERT_EQ(m_recorder.QuadsOf("damagebarol.png").size(), 1u);
        EXPECT_EQ(RectOf(m_recorder.QuadsOf("damagebarol.png")[0]), (SRect{489, 334, 534, 348}));
        const std::vector<SRecordedQuad> bar = m_recorder.QuadsOf("damagebar.png");
        ASSERT_EQ(bar.size(), 1u);
        const SRect rect = RectOf(bar[0]);
        EXPECT_EQ(rect.right - rect.left, c.width) << c.health << " of " << c.maxHealth;
    }

    SCrosshairTarget target;
    // The name holds printf conversions on purpose. It has to reach the painter unchanged, so it
    // may not be used as a format string on the way.
    target.strName = "100% %s %n";
    m_hud.SetCrosshairTarget(&target);
    Draw();
    EXPECT_NE(FindText("100% %s %n"), nullptr) << "a name is drawn as written";
    EXPECT_TRUE(m_recorder.QuadsOf("damagebar.png").empty()) << "not damageable";

    // The two reasons for hiding the name are taken one at a time: first the option is off with
    // the target still set, then the option is on again with no target.
    SOptions::values["crosshairInfo"] = false;
    Draw();
    EXPECT_EQ(FindText("100% %s %n"), nullptr);
    m_hud.SetCrosshairTarget(nullptr);
    SOptions::values["crosshairInfo"] = true;
    Draw();
    EXPECT_EQ(FindText("100% %s %n"), nullptr) << "no target present";
}

TEST_F(Hud, ThePromptNamesTheRepairKeyAndTheBarShowsTheProgress)
{
    const struct {
        const char* name;
        bool atBuilding;
        bool atSpawn;
        std::string key;
        const char* text;  // none: no prompt
        const char* icon;
        float iconTop;
    } cases[] = {
        {"beside a building", true, false, "MOUSE2", "Press MOUSE2 to repair building", "spanner.png", 384 + 36},
        {"beside a spawn point", false, true, "E", "Press E to enter spawn", "enterspawn.png", 384 + 48},
        {"unbound", true, false, "", "Press ESC to bind a key to Repair/Use", "spanner.png", 384 + 36},
        {"nothing near", false, false, "MOUSE2", nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        SHudVehicle& car = m_world.vehicles[&m_car];
        car.bAtBuildingToRepair = c.atBuilding;
        car.bAtSpawnToEnter = c.atSpawn;
        m_world.repairKey = c.key;
        Draw();
        // The sum over both textures shows that one icon is drawn in place of the other, not
        // beside it.
        EXPECT_TRUE(m_recorder.QuadsOf("spanner.png").size() + m_recorder.QuadsOf("enterspawn.png").size() ==
                    (c.icon ? 1u : 0u))
            << c.name;
        if (!c.text) {
            EXPECT_EQ(FindText("Press MOUSE2"), nullptr) << c.name;
            continue;
        }
        const SRecordedText* text = FindText(c.text);
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_EQ(text->strFont, "Pakenham16");
        EXPECT_EQ(text->fY, 384.0f - 64.0f + 16.0f);
        const std::vector<SRecordedQuad> icon = m_recorder.QuadsOf(c.icon);
        ASSERT_EQ(icon.size(), 1u) << c.name;
        EXPECT_EQ(RectOf(icon[0]), (SRect{480, c.iconTop, 544, c.iconTop + 64})) << c.name;
    }

    // The filled part grows from the left at 409 by 2.02 pixels a percent: 50 reaches 510, and 100
    // reaches 611, the right edge of the frame. At 0 no bar quad is recorded at all, unlike the
    // target's health bar, which stays with zero width.
    for (const float progress : {0.0f, 50.0f, 100.0f}) {
        SHudVehicle& car = m_world.vehicles[&m_car];
        car.bAtBuildingToRepair = true;
        car.bUsing = true;
        car.fRepairProgress = progress;
        Draw();
        const std::vector<SRecordedQuad> bar = m_recorder.QuadsOf("progressbar.png");
        ASSERT_EQ(bar.size(), progress > 0.0f ? 1u : 0u) << progress;
        if (progress > 0.0f) {
            EXPECT_EQ(RectOf(m_recorder.QuadsOf("progressbarol.png")[0]), (SRect{409, 438, 611, 453}));
            EXPECT_EQ(RectOf(bar[0]), (SRect{409, 438, 409 + 2.02f * progress, 453})) << progress;
        }
    }
}

TEST_F(Hud, ThePanelShowsHealthBoostObjectivesAmmunitionAndWeapon)
{
    // A full bar is 96 pixels high. Health 50 of 200 gives 24 and 1 of 3 gives 32. Boost counts
    // out of 100 and is cut to whole pixels, so 33 gives 31.68 and thus 31. A maximum health of 0
    // gives an empty bar rather than a division by zero.
    const struct {
        float health, maxHealth, boost;
        float healthHeight, boostHeight;
    } cases[] = {{100, 100, 100, 96, 96}, {50, 200, 33, 24, 31}, {1, 3, 0, 32, 0}, {80, 0, 50, 0, 48}};
    for (const auto& c : cases) {
        SHudEntity& car = m_world.entities[&m_car];
        car.fHealth = c.health;
        car.fMaxHealth = c.maxHealth;
        car.fBoost = c.boost;
        Draw();
        ASSERT_EQ(m_recorder.QuadsOf("redbar.png").size(), 1u);
        // The bars stand on y = 710 and grow upwards, so just the top edge moves with the value.
        EXPECT_EQ(RectOf(m_recorder.QuadsOf("redbar.png")[0]), (SRect{749, 710 - c.healthHeight, 772, 710}))
            << c.health << " of " << c.maxHealth;
        EXPECT_EQ(RectOf(m_recorder.QuadsOf("blubar.png")[0]), (SRect{780, 710 - c.boostHeight, 803, 710})) << c.boost;
    }
    ASSERT_EQ(m_recorder.QuadsOf("hud.png").size(), 1u);
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("hud.png")[0]), (SRect{724, 593, 1024, 768}));
    ASSERT_EQ(m_recorder.QuadsOf("tanker_objective.png").size(), 1u);
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("tanker_objective.png")[0]), (SRect{919, 5, 1019, 105}));

    SHudVehicle& car = m_world.vehicles[&m_car];
    car.iAmmo = 57;
    car.iWeaponType = 3;
    Draw();
    const SRecordedText* first = FindText("Escort 3 tankers");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->colour.g, 255);
    // Objectives are aligned on the right. "Escort 3 tankers" has 16 characters of 6 pixels, 96 in
    // all, so it starts at 816 to end at 912.
    EXPECT_EQ(first->fX + 0.5f * 12 * 16, 1024.0f - 112.0f) << "right edge";
    EXPECT_EQ(first->fY, 768.0f - 60.0f + 12.0f);
    const SRecordedText* second = FindText("Destroy the Korvath");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->colour.r, 255);
    EXPECT_EQ(second->colour.g, 64);
    EXPECT_EQ(second->fY, 768.0f - 110.0f + 12.0f);
    const std::vector<SRecordedText> ammo = m_recorder.TextsIn("sypher");
    ASSERT_EQ(ammo.size(), 1u);
    EXPECT_EQ(ammo[0].strText, "57");
    EXPECT_EQ(ammo[0].fHeight, 12.0f) << "at the objectives' font height";
    EXPECT_EQ(ammo[0].fX, 1024.0f - 206.0f);
    EXPECT_EQ(ammo[0].fY, 12.0f + 135.0f);
    // The weapon is drawn as the character of its type number in the icon font, followed by the
    // "9" that another test calls the star.
    EXPECT_EQ(Texts("icons"), (std::vector<std::string>{"3", "9"}));
}

TEST_F(Hud, RadarIconsSitByTheirOffsetsInsideTheRangeOnly)
{
    m_world.scene.pLocalVehicle = &m_car;
    m_hud.UpdateRadar(m_car);
    // The middle of the radar at 1024 by 768, (930, 663). It is tied to the lower right corner, 94
    // from the right and 105 from the bottom.
    const ox::Vector2 centre{1024 - 94, 768 - 105};
    const struct {
        const char* name;
        float dx, dz;
        bool shown;
        float px, py;  // the icon's centre relative to the radar's
    } cases[] = {
        {"120 along +x", 120, 0, true, -10, 0},
        {"120 along +z", 0, 120, true, 0, -10},
        {"639.9 away", 639.9f, 0, true, -639.9f / 12, 0},
        {"640 away", 640, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        m_world.scene.drones = {{nullptr, Car(500 + c.dx, 500 + c.dz), false}};
        Draw();
        const std::vector<SRecordedQuad> drone = m_recorder.QuadsOf("drone.png");
        ASSERT_EQ(drone.size(), c.shown ? 1u : 0u) << c.name;
        if (c.shown) {
            EXPECT_NEAR(CentreOf(drone[0]).x, centre.x + c.px, 1e-3f) << c.name;
            EXPECT_NEAR(CentreOf(drone[0]).y, centre.y + c.py, 1e-3f) << c.name;
            EXPECT_NEAR(drone[0].corners[1].x - drone[0].corners[0].x, 9.0f, 1e-4f) << "9 by 9";
        }
    }

    CEntity ally;
    CEntity remote;
    // Only 10 units away, well inside the range, so its absence can come from nothing but bAlive
    // being false.
    SHudEntity dead = Car(510, 500);
    dead.bAlive = false;
    m_world.scene.drones = {{nullptr, dead, false}};
    // The flag at the end picks the symbol: true gives player.png, false gives ally.png. The first
    // entry is the viewer's own car, which the radar skips.
    m_world.scene.roadWarriors = {
        {&m_car, Car(500, 500), true}, {&ally, Car(520, 500), false}, {&remote, Car(540, 500), true}};
    m_world.scene.tankers = {{nullptr, Car(560, 500), false}, {nullptr, dead, false}};
    SHudSpawnBlip spawn{580,
                        500,
                        true,
                        false,
                        m_recorder.GetTexture("L_Spawn.png"),
                        m_recorder.GetTexture("MapBarrelsCaptured.png"),
                        m_recorder.GetTexture("mapbarrelsburning.png")};
    // The three blips share one place and one set of textures and differ in state. Unactivated
    // takes the first texture, activated the second, and destroyed the third even though
    // bActivated is still set, so destruction wins over capture.
    SHudSpawnBlip captured = spawn;
    captured.bActivated = true;
    SHudSpawnBlip destroyed = captured;
    destroyed.bAlive = false;
    m_world.scene.spawnPoints = {spawn, captured, destroyed};
    Draw();
    EXPECT_TRUE(m_recorder.QuadsOf("drone.png").empty()) << "a dead drone";
    EXPECT_EQ(m_recorder.QuadsOf("ally.png").size(), 1u);
    EXPECT_EQ(m_recorder.QuadsOf("player.png").size(), 1u) << "the remote player; the viewer itself is left out";
    EXPECT_EQ(m_recorder.QuadsOf("npc.png").size(), 1u);
    EXPECT_EQ(m_recorder.QuadsOf("L_Spawn.png").size(), 1u);
    EXPECT_EQ(m_recorder.QuadsOf("MapBarrelsCaptured.png").size(), 1u);
    ASSERT_EQ(m_recorder.QuadsOf("mapbarrelsburning.png").size(), 1u);
    // Spawn icons are 40 pixels square. The point lies 80 units along +x from the car, which is 80
    // / 12, about 6.7 pixels, to the left of the radar's middle.
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("mapbarrelsburning.png")[0]),
              (SRect{centre.x - 20 - 80.0f / 12, centre.y - 20, centre.x + 20 - 80.0f / 12, centre.y + 20}));
}

TEST_F(Hud, TheKorvathBearingNeedleAndIconFollowItsPlace)
{
    const struct {
        const char* name;
        float kx, kz;
        float bearing;
    } cases[] = {{"ahead", 500, 2000, 0.0f},
                 {"behind", 500, -1000, kPi},
                 {"to +x", 2000, 500, 3 * kPi / 2},
                 {"to -x", -1000, 500, kPi / 2}};
    for (const auto& c : cases) {
        m_world.scene.bHasKorvath = true;
        m_world.scene.korvath = Car(c.kx, c.kz);
        m_hud.UpdateRadar(m_car);
        EXPECT_NEAR(m_hud.GetKorvathBearing(), c.bearing, 1e-5f) << c.name;
        Draw();
        EXPECT_EQ(m_recorder.QuadsOf("korvatharrow.png").size(), 1u) << c.name << ": far away";
        EXPECT_TRUE(m_recorder.QuadsOf("korvath.png").empty()) << c.name;
    }
    // 600 units ahead is inside the range, so the icon takes over from the needle; the two exclude
    // each other.
    m_world.scene.korvath = Car(500, 1100);
    m_hud.UpdateRadar(m_car);
    Draw();
    EXPECT_TRUE(m_recorder.QuadsOf("korvatharrow.png").empty()) << "within 640";
    EXPECT_EQ(m_recorder.QuadsOf("korvath.png").size(), 1u);

    m_world.scene.bHasKorvath = false;
    m_hud.UpdateRadar(m_car);
    Draw();
    EXPECT_TRUE(m_recorder.QuadsOf("korvatharrow.png").empty()) << "no Korvath, no needle";
    EXPECT_TRUE(m_recorder.QuadsOf("korvath.png").empty());
    EXPECT_EQ(m_recorder.QuadsOf("northarrow.png").size(), 1u);
}

TEST_F(Hud, TheRadarMapAndNorthNeedleTurnWithTheHeading)
{
    const struct {
        float fx, fz;
        float heading;
    } cases[] = {{0, 1, 0.0f}, {1, 0, kPi / 2}, {0, -1, kPi}, {-1, 0, -kPi / 2}};
    for (const auto& c : cases) {
        // The radar picture is 256 pixels wide at 12 units a pixel, 3072 units in all, so 1536 is
        // its middle. With the car there the picture turns about its own centre, which must stay
        // put for each heading.
        m_world.entities[&m_car] = Car(1536, 1536, c.fx, c.fz);
        m_hud.UpdateRadar(m_car);
        EXPECT_NEAR(m_hud.GetHeading(), c.heading, 1e-6f);
        Draw();
        const std::vector<SRecordedQuad> map = m_recorder.QuadsOf("testmap_radar.png");
        ASSERT_EQ(map.size(), 1u);
        // The level's middle lies under the car: the map's centre turns onto the radar centre.
        EXPECT_NEAR(CentreOf(map[0]).x, 1024 - 94, 1e-3f);
        EXPECT_NEAR(CentreOf(map[0]).y, 768 - 105, 1e-3f);
    }
    m_world.entities[&m_car] = Car(0, 0);
    m_hud.UpdateRadar(m_car);
    Draw();
    const SRecordedQuad map = m_recorder.QuadsOf("testmap_radar.png")[0];
    EXPECT_EQ(RectOf(map), (SRect{930 - 256, 663 - 256, 930, 663})) << "x = 0, z = 0 is the picture's lower right";
    const SRecordedQuad north = m_recorder.QuadsOf("northarrow.png")[0];
    // The needle's quad is 32 by 165 and not centred on the radar: it reaches 14 to the left and
    // 18 to the right.
    EXPECT_EQ(RectOf(north), (SRect{930 - 14, 663 - 82, 930 + 18, 663 + 83}));
}

TEST_F(Hud, TheMaskMarksTheStencilThroughItsOpaquePixelsOnly)
{
    Draw();
    const auto& states = m_recorder.states;
    // Gives the index of the first matching state change, or -1 if there is none. Since -1 is
    // below any index, the alpha test's presence is checked first, before its order is compared.
    const auto at = [&](ox::EngineRenderState state, std::uintptr_t value) {
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i].first == state && states[i].second == value) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    EXPECT_GE(at(ox::kEngineStateAlphaTestFunction, 5), 0) << "greater";
    EXPECT_LT(at(ox::kEngineStateAlphaTestFunction, 5), at(ox::kEngineStateAlphaTestFunction, 8));
    EXPECT_LT(at(ox::kEngineStateStencilEnable, 1), at(ox::kEngineStateStencilEnable, 0));
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("mask.png")[0]), (SRect{0, 0, 1024, 768}));
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("mapback.png")[0]), (SRect{859, 593, 1024, 768}));
}

TEST_F(Hud, TheLevelMapPlacesEverythingFromItsOrigin)
{
    m_hud.SetFullMapShown(true);
    CEntity other;
    m_world.entities[&m_car] = Car(600, 600);
    m_world.scene.localVehicle = m_world.entities[&m_car];
    m_world.scene.roadWarriors = {{&m_car, Car(600, 600), true}, {&other, Car(0, 0), false}};
    m_world.scene.spawnPoints = {{1200, 600, true, false, m_recorder.GetTexture("H_Spawn.png"), nullptr, nullptr}};
    Draw();
    // The picture is 1024 square and as wide as the screen, so 1024 - 768 = 256 pixels overhang,
    // 128 at the top and 128 at the bottom.
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("testmap_ingame.png")[0]), (SRect{0, -128, 1024, 768 + 128}));
    const std::vector<SRecordedQuad> player = m_recorder.QuadsOf("player.png");
    ASSERT_EQ(player.size(), 1u) << "the local car once, 16 by 16";
    // The world origin lies at picture pixel (767, 767), which is screen y 767 - 128 = 639. At 6
    // units a pixel, 600 units move the car 100 left and 100 up, to (667, 539).
    EXPECT_EQ(RectOf(player[0]), (SRect{767 - 100 - 8, 639 - 100 - 8, 767 - 100 + 8, 639 - 100 + 8}));
    const std::vector<SRecordedQuad> ally = m_recorder.QuadsOf("ally.png");
    ASSERT_EQ(ally.size(), 1u);
    EXPECT_EQ(RectOf(ally[0]), (SRect{767 - 4, 639 - 4, 767 + 4, 639 + 4})) << "the origin";
    // The radar may draw a spawn point with the same texture, so the last recorded quad is taken
    // as the map's.
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("H_Spawn.png").back()),
              (SRect{767 - 200 - 32, 539 - 32, 767 - 200 + 32, 539 + 32}));

    m_world.scene.pLocalVehicle = nullptr;
    Draw(nullptr);
    // m_car is still in the road warrior list, flagged as a player, so one symbol remains although
    // the scene names no local vehicle.
    EXPECT_EQ(m_recorder.QuadsOf("player.png").size(), 1u) << "without a local car its symbol is left out";
}

TEST_F(Hud, EveryElementFollowsANewScreenSize)
{
    SCrosshairTarget target;
    target.strName = "Depot";
    target.bDamageable = true;
    target.fMaxHealth = 1;
    m_hud.SetCrosshairTarget(&target);
    m_world.vehicles[&m_car].bAtBuildingToRepair = true;
    // A frame at the old size comes first, so the second frame has to notice the change and cannot
    // pass on a first-time layout.
    Draw();
    Resize(1280, 720);
    Draw();
    EXPECT_EQ(GetHudScreenSize().fWidth, 1280.0f);
    // Sizes in pixels stay the same and the anchors move: the middle is now (640, 360), and the
    // panel keeps its 300 by 175 in the lower right corner, starting at 1280 - 300 = 980.
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("crosshair.png")[0]), (SRect{608, 328, 672, 392}));
    EXPECT_EQ(FindText("Depot")->fY, 360.0f + 34.0f + 16.0f);
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("damagebarol.png")[0]), (SRect{617, 310, 662, 324}));
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("spanner.png")[0]), (SRect{608, 396, 672, 460}));
    EXPECT_EQ(RectOf(m_recorder.QuadsOf("hud.png")[0]), (SRect{980, 545, 1280, 720}));
}

TEST_F(Hud, OnEveryScreenSizeTheMapsSymbolsSitOnThePictureAndTheStarAndMessagesStayClear)
{
    struct SScreen {
        int width, height;
    };
    const SScreen screens[] = {{1024, 768}, {800, 600}, {1280, 1024}, {1280, 720}};
    m_hud.SetFullMapShown(true);
    m_world.entities[&m_car] = Car(600, 600);
    m_world.scene.localVehicle = m_world.entities[&m_car];
    m_world.scene.spawnPoints = {{1200, 2400, true, false, m_recorder.GetTexture("H_Spawn.png"), nullptr, nullptr}};
    m_hud.AddMessage("Depot captured");
    for (const SScreen& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        const auto w = static_cast<float>(screen.width);
        const auto h = static_cast<float>(screen.height);
        Resize(screen.width, screen.height);
        Draw();
        // The map picture's place for a world point: its origin 767 of 1024 picture pixels from the left
        // and from the top, x growing leftwards and z upwards at 6 world units a picture pixel.
        const SRect picture = RectOf(m_recorder.QuadsOf("testmap_ingame.png")[0]);
        EXPECT_EQ(picture.left, 0.0f);
        EXPECT_EQ(picture.right, w);
        EXPECT_LT(picture.top, 0.0f);
        EXPECT_GT(picture.bottom, h);
        // Works from the recorded picture rectangle instead of fixed pixels, so it holds for each
        // screen. At 1024 by 768 the spawn point (1200, 2400) is picture pixel (567, 367), which
        // is screen y 239.
        const auto onPicture = [&](float x, float z) {
            return ox::Vector2{picture.left + (767.0f - x / 6.0f) / 1024.0f * (picture.right - picture.left),
                               picture.top + (767.0f - z / 6.0f) / 1024.0f * (picture.bottom - picture.top)};
        };
        const ox::Vector2 spawn = CentreOf(m_recorder.QuadsOf("H_Spawn.png").back());
        EXPECT_NEAR(spawn.x, onPicture(1200, 2400).x, 0.5f);
        EXPECT_NEAR(spawn.y, onPicture(1200, 2400).y, 0.5f);
        const ox::Vector2 player = CentreOf(m_recorder.QuadsOf("player.png").back());
        EXPECT_NEAR(player.x, onPicture(600, 600).x, 0.5f);
        EXPECT_NEAR(player.y, onPicture(600, 600).y, 0.5f);
        const SRect icon = RectOf(m_recorder.QuadsOf("H_Spawn.png").back());
        EXPECT_NEAR(icon.right - icon.left, icon.bottom - icon.top, 1e-3f) << "square";

        // Texts from the bottom left, y upwards: the star inside the panel, the messages above the
        // crosshair and below the top.
        const std::vector<SRecordedText> icons = m_recorder.TextsIn("icons");
        ASSERT_EQ(icons.size(), 2u);
        EXPECT_EQ(icons[1].strText, "9");
        EXPECT_GE(icons[1].fY, 0.0f);
        EXPECT_LE(icons[1].fY + icons[1].fHeight, 175.0f) << "within the panel's height";
        const std::vector<SRecordedText> messages = m_recorder.TextsIn("gunship12");
        // The objectives are drawn in the same font, so the message is looked up by its text
        // rather than by position in the list.
        const auto message = std::find_if(messages.begin(), messages.end(),
                                          [](const SRecordedText& text) { return text.strText == "Depot captured"; });
        ASSERT_NE(message, messages.end());
        // An offset of 320 from the top is not enough on a small screen: at 800 by 600 it would
        // give 600 - 320 + 12 = 292, inside the crosshair's 268 to 332. The expected limit there
        // is 332.
        EXPECT_GT(message->fY, h / 2.0f + 32.0f) << "clear of the crosshair";
        EXPECT_LT(message->fY + message->fHeight, h);
    }
}

TEST_F(Hud, AMissingFontLeavesItsTextOutAndTheRestDraws)
{
    // SetUp has already loaded the fonts, so they are released and loaded again with one marked
    // missing. The chat font and the panel have to come through that unchanged.
    m_hud.ReleaseResources();
    m_recorder.missing = {"gunship12"};
    m_hud.LoadResources();
    m_hud.AddMessage("Depot captured");
    m_hud.AddDebugLine("Anna joined");
    Draw();
    EXPECT_TRUE(m_recorder.TextsIn("gunship12").empty());
    EXPECT_EQ(Texts("Pakenham16"), std::vector<std::string>{"Anna joined"});
    EXPECT_EQ(m_recorder.QuadsOf("hud.png").size(), 1u);
}

}  // namespace
}  // namespace gd
