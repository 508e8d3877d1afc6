/*
 * Lights a flat plane through the device and compares pixels with the fixed-function lighting
 * formulas worked out on the processor. Tables cover directional lights, spot cones and the
 * sources of material colours; single tests cover point-light attenuation, state changed between
 * draws, and specular light. The usual path is to set material, lights and states, call
 * PlanePicture, and compare chosen pixels through ColourNear. PlanePicture clears and redraws but
 * leaves lighting state alone, so settings carry over from one picture to the next within a test.
 */
#include "platform/d3d9/null/null_device_state.h"
#include "platform/d3d9/tests/display/gl_lit_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace d3d9 {
namespace {

// The pixel whose world position is x = 0, y = 0, straight ahead of the camera.
constexpr UINT kCentre = kSide / 2;
constexpr D3DCOLORVALUE kWhite{1.0f, 1.0f, 1.0f, 1.0f};

struct DirectionalRow {
    const char* name;
    D3DVECTOR direction;
    float cosine;  // of the angle between the normal and the way to the light; below 0 unlit
};

// GoogleTest finds this by argument type and prints the row's name in place of its raw bytes.
void PrintTo(const DirectionalRow& row, std::ostream* out)
{
    *out << row.name;
}

// The plane's normal is -z and the way to the light is the reversed direction, so the cosine is
// the direction's z over its length. For 0, 3, 3 that is 3 / 4.243 = 0.7071, which holds only if
// the direction is normalised first.
const DirectionalRow kDirectionalRows[] = {
    {"head_on", {0.0f, 0.0f, 1.0f}, 1.0f},
    {"at_sixty_degrees", {0.8660254f, 0.0f, 0.5f}, 0.5f},
    {"direction_not_of_unit_length", {0.0f, 3.0f, 3.0f}, 0.7071068f},
    {"grazing", {1.0f, 0.0f, 0.0f}, 0.0f},
    {"from_behind", {0.0f, 0.0f, -1.0f}, -1.0f},
};

class DirectionalLighting : public GlLitPictureTest, public ::testing::WithParamInterface<DirectionalRow> {};

TEST_P(DirectionalLighting, ShadesByTheCosineBetweenNormalAndLight)
{
    const DirectionalRow& row = GetParam();
    SetMaterial(D3DCOLORVALUE{0.8f, 0.6f, 1.0f, 1.0f});
    UseLight(DirectionalLight(row.direction, D3DCOLORVALUE{1.0f, 0.5f, 0.25f, 1.0f}));
    const std::vector<D3DCOLOR> picture = PlanePicture(10.0f, kTowardsCamera);
    // Light from behind has cosine -1 and must give black, not a negative amount that could eat
    // into other terms.
    const float lit = std::max(row.cosine, 0.0f);
    // Material times light by channel: 0.8 * 1, 0.6 * 0.5 and 1 * 0.25.
    const D3DCOLOR expected = Rgb(0.8f * lit, 0.3f * lit, 0.25f * lit);
    EXPECT_TRUE(ColourNear(Pixel(picture, kCentre, kCentre), expected));
    // A directional light has no position, so a pixel near a corner must match the centre.
    EXPECT_TRUE(ColourNear(Pixel(picture, 3, 60), expected));
}

INSTANTIATE_TEST_SUITE_P(Table, DirectionalLighting, ::testing::ValuesIn(kDirectionalRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A light 3 in front of the plane with range 5 reaches the plane within 4 of the point facing it.
TEST_F(GlLitPictureTest, PointLightLightsWithinItsRangeByItsAttenuationAndNothingBeyond)
{
    const D3DVECTOR light{0.0f, 0.0f, 7.0f};
    const float a0 = 1.0f, a1 = 0.2f, a2 = 0.05f;
    UseLight(PointLight(light, 5.0f, D3DCOLORVALUE{1.0f, 0.5f, 1.0f, 1.0f}, a0, a1, a2));
    const std::vector<D3DCOLOR> picture = PlanePicture(10.0f, kTowardsCamera);
    // Offsets on both sides of the limit. At 3, 0 the distance is sqrt(18) = 4.24, inside the
    // range of 5; at -3, 3 it is sqrt(27) = 5.20, outside.
    for (const auto& [dx, dy] : {std::pair{0, 0}, {2, 0}, {0, 3}, {2, 2}, {3, 0}, {-3, 3}, {5, 0}, {0, -20}, {20, 0}}) {
        // A negative offset is converted to unsigned and wraps, but the sum wraps back, so -3
        // still gives kCentre - 3.
        const UINT x = kCentre + dx, y = kCentre + dy;
        const D3DVECTOR at = WorldOf(x, y, 10.0f);
        const D3DVECTOR offset{light.x - at.x, light.y - at.y, light.z - at.z};
        const float d = Length(offset);
        // The cosine between the normal, towards -z, and the way to the light.
        const float cosine = -offset.z / d;
        // Straight ahead d is 3 and the cosine 1, so the strength is 1 / (1 + 0.6 + 0.45) = 0.488.
        const float strength = d > 5.0f ? 0.0f : cosine / (a0 + a1 * d + a2 * d * d);
        EXPECT_TRUE(ColourNear(Pixel(picture, x, y), Rgb(strength, 0.5f * strength, strength)))
            << "at " << dx << ", " << dy << " (distance " << d << ")";
    }
}

struct SpotRow {
    const char* name;
    float innerRadius, outerRadius;  // where the cones meet the plane, 10 ahead of the light
    // The exponent applied between the two cones; 1 gives a straight ramp in the cosine.
    float falloff;
};

void PrintTo(const SpotRow& row, std::ostream* out)
{
    *out << row.name;
}

// The hard row has equal radii and therefore no band between the cones.
const SpotRow kSpotRows[] = {
    {"hard", 5.0f, 5.0f, 1.0f},
    {"soft_linear", 2.0f, 8.0f, 1.0f},
    {"soft_squared", 2.0f, 8.0f, 2.0f},
};

class SpotLighting : public GlLitPictureTest, public ::testing::WithParamInterface<SpotRow> {};

// The spot sits at the camera and shines down +z onto the plane 10 ahead.
TEST_P(SpotLighting, LightsFullyInsideTheInnerConeNothingOutsideTheOuterAndByTheFalloffBetween)
{
    const SpotRow& row = GetParam();
    // Theta and phi are whole cone angles, while atan gives the half angle. A radius of 5 at 10
    // ahead is 26.57 degrees off the axis, so theta is 53.13 degrees.
    const float theta = 2.0f * std::atan(row.innerRadius / 10.0f);
    const float phi = 2.0f * std::atan(row.outerRadius / 10.0f);
    UseLight(SpotLight(D3DVECTOR{0.0f, 0.0f, 0.0f}, D3DVECTOR{0.0f, 0.0f, 1.0f}, 100.0f, theta, phi, row.falloff));
    const std::vector<D3DCOLOR> picture = PlanePicture(10.0f, kTowardsCamera);
    // The radii avoid 2, 5 and 8, where the cone edges lie and rounding would decide the result.
    for (int r : {0, 1, 3, 4, 6, 7, 9, 12}) {
        const float d = std::sqrt(100.0f + static_cast<float>(r * r));
        // The cosine of the angle off the spot's axis, which is also the cosine at the plane.
        const float rho = 10.0f / d;
        const float inner = std::cos(theta / 2), outer = std::cos(phi / 2);
        float cone = 0.0f;
        if (rho > inner) {
            cone = 1.0f;
        } else if (rho > outer) {
            // In the soft rows at r = 4, rho is 0.928 between cosines 0.981 and 0.781, which gives
            // 0.739, or 0.546 when squared. With equal cones this branch is not reached, so the
            // divisor is not zero here.
            cone = std::pow((rho - outer) / (inner - outer), row.falloff);
        }
        // Distance adds no factor, since SpotLight sets a constant attenuation of 1.
        const float lit = rho * cone;
        EXPECT_TRUE(ColourNear(Pixel(picture, kCentre + r, kCentre), Rgb(lit, lit, lit))) << "at " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SpotLighting, ::testing::ValuesIn(kSpotRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A row sets up the device, draws the plane and names the colour expected. The set-up is a plain
// function pointer, so its lambdas cannot capture and are handed the device.
struct ColourSourceRow {
    const char* name;
    void (*set)(IDirect3DDevice9* device);
    // An empty value draws with a vertex format that has no colour at all, which differs from a
    // black one.
    std::optional<D3DCOLOR> vertexColour;
    D3DCOLOR expected;
};

void PrintTo(const ColourSourceRow& row, std::ostream* out)
{
    *out << row.name;
}

// Leaves specular at zero, the third member of the aggregate, so those rows see diffuse, ambient
// and emissive light alone.
void SetMaterialColours(IDirect3DDevice9* device, D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient, D3DCOLORVALUE emissive)
{
    const D3DMATERIAL9 material{diffuse, ambient, {}, emissive, 0.0f};
    device->SetMaterial(&material);
}

void UseLightOn(IDirect3DDevice9* device, const D3DLIGHT9& light)
{
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
}

// The channels are 51, 102 and 153, exactly 0.2, 0.4 and 0.6 of 255; the expected values below
// rely on that.
constexpr D3DCOLOR kVertexColour = 0xFF336699;

const ColourSourceRow kColourSourceRows[] = {
    {"ambient_light_alone_gives_material_ambient_times_ambient",
     [](IDirect3DDevice9* device) {
         // The channels 0x80, 0x40 and 0x20 are 128, 64 and 32, each multiplied by the material's
         // ambient channel.
         device->SetRenderState(D3DRS_AMBIENT, 0xFF804020);
         SetMaterialColours(device, kWhite, D3DCOLORVALUE{1.0f, 0.5f, 0.25f, 1.0f}, {});
     },
     0xFFFFFFFF, Rgb(128 / 255.0f, 0.5f * 64 / 255.0f, 0.25f * 32 / 255.0f)},
    {"emissive_material_adds_its_colour",
     [](IDirect3DDevice9* device) {
         SetMaterialColours(device, kWhite, {}, D3DCOLORVALUE{0.2f, 0.4f, 0.6f, 1.0f});
     },
     0xFFFFFFFF, Rgb(0.2f, 0.4f, 0.6f)},
    {"emissive_from_the_vertex_colour",
     [](IDirect3DDevice9* device) { device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1); },
     kVertexColour, kVertexColour & 0xFFFFFF},
    {"ambient_from_the_vertex_colour",
     [](IDirect3DDevice9* device) {
         device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
         device->SetRenderState(D3DRS_AMBIENT, 0xFF808080);
     },
     kVertexColour, Rgb(0.2f * 128 / 255.0f, 0.4f * 128 / 255.0f, 0.6f * 128 / 255.0f)},
    {"ambient_and_emissive_both_from_the_vertex_colour",
     [](IDirect3DDevice9* device) {
         // One vertex colour feeds two terms, which add up: 0.2 * (1 + 0.502) in red. The largest,
         // blue, comes to 0.90, so nothing is clamped.
         device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
         device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
         device->SetRenderState(D3DRS_AMBIENT, 0xFF808080);
     },
     kVertexColour, Rgb(0.2f * (1 + 128 / 255.0f), 0.4f * (1 + 128 / 255.0f), 0.6f * (1 + 128 / 255.0f))},
    {"diffuse_from_the_vertex_colour",
     [](IDirect3DDevice9* device) {
         device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
         // The grey material would halve the result. Expecting the full vertex colour proves that
         // it is not used.
         SetMaterialColours(device, D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1.0f}, {}, {});
         UseLightOn(device, DirectionalLight(D3DVECTOR{0.0f, 0.0f, 1.0f}, kWhite));
     },
     kVertexColour, kVertexColour & 0xFFFFFF},
    {"vertex_colours_off_keep_the_material",
     [](IDirect3DDevice9* device) {
         // Turns vertex colours off as a whole, which must win over the source chosen on the next
         // line.
         device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
         device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
         SetMaterialColours(device, kWhite, {}, D3DCOLORVALUE{0.2f, 0.2f, 0.2f, 1.0f});
     },
     kVertexColour, Rgb(0.2f, 0.2f, 0.2f)},
    {"a_vertex_without_the_colour_keeps_the_material",
     [](IDirect3DDevice9* device) {
         device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
         SetMaterialColours(device, kWhite, {}, D3DCOLORVALUE{0.2f, 0.2f, 0.2f, 1.0f});
     },
     std::nullopt, Rgb(0.2f, 0.2f, 0.2f)},
    {"a_lights_ambient_adds_to_the_global_ambient",
     [](IDirect3DDevice9* device) {
         // 0x33 is 0.2. With the light's own ambient the sums are 0.4, 0.6 and 0.8, and the
         // material's 0.5 in green brings that channel to 0.3.
         device->SetRenderState(D3DRS_AMBIENT, 0xFF333333);
         SetMaterialColours(device, kWhite, D3DCOLORVALUE{1.0f, 0.5f, 1.0f, 1.0f}, {});
         D3DLIGHT9 light = DirectionalLight(D3DVECTOR{0.0f, 0.0f, 1.0f}, D3DCOLORVALUE{});
         light.Ambient = D3DCOLORVALUE{0.2f, 0.4f, 0.6f, 1.0f};
         UseLightOn(device, light);
     },
     0xFFFFFFFF, Rgb(0.4f, 0.3f, 0.8f)},
    {"a_light_out_of_range_adds_no_ambient",
     [](IDirect3DDevice9* device) {
         device->SetRenderState(D3DRS_AMBIENT, 0xFF333333);
         SetMaterialColours(device, kWhite, kWhite, {});
         // The light is 10 from the plane with a range of 2. Were its white ambient counted, the
         // plane would be white.
         D3DLIGHT9 light = PointLight(D3DVECTOR{0.0f, 0.0f, 0.0f}, 2.0f, kWhite, 1.0f, 0.0f, 0.0f);
         light.Ambient = kWhite;
         UseLightOn(device, light);
     },
     0xFFFFFFFF, Rgb(0.2f, 0.2f, 0.2f)},
};

class ColourSources : public GlLitPictureTest, public ::testing::WithParamInterface<ColourSourceRow> {};

TEST_P(ColourSources, LitColourTakesEachMaterialColourFromItsSource)
{
    const ColourSourceRow& row = GetParam();
    row.set(m_device.Get());
    const std::vector<D3DCOLOR> picture = PlanePicture(10.0f, kTowardsCamera, row.vertexColour);
    EXPECT_TRUE(ColourNear(Pixel(picture, kCentre, kCentre), row.expected));
    // A second pixel far from the centre, since the colour should be the same over the whole
    // plane.
    EXPECT_TRUE(ColourNear(Pixel(picture, 60, 3), row.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, ColourSources, ::testing::ValuesIn(kColourSourceRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Each change between two draws reaches the second: the lit values are not kept from the first.
TEST_F(GlLitPictureTest, ChangedAmbientLightsMaterialAndViewReachTheNextDraw)
{
    SetMaterial(D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f}, D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f});
    // Clears and draws again at every call, so each check sees the state as it stands then.
    const auto centre = [&] { return Pixel(PlanePicture(10.0f, kTowardsCamera), kCentre, kCentre); };
    m_device->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
    EXPECT_TRUE(ColourNear(centre(), 0x404040));
    m_device->SetRenderState(D3DRS_AMBIENT, 0xFF102030);
    EXPECT_TRUE(ColourNear(centre(), 0x102030));
    // A point light 5 in front of the plane, range 6.
    UseLight(PointLight(D3DVECTOR{0.0f, 0.0f, 5.0f}, 6.0f, D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1.0f}, 1.0f, 0.0f, 0.0f));
    // The plane is 5 from the light, facing it, so the light adds 0.5, about 0x80, to each ambient
    // channel: 0x10 becomes 0x90.
    EXPECT_TRUE(ColourNear(centre(), 0x90A0B0));
    // Halving the diffuse colour halves the light's share to about 0x40, while the ambient share
    // stays: 0x10 becomes 0x50.
    SetMaterial(D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1.0f}, D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(ColourNear(centre(), 0x506070));
    // The camera steps back 2; the light stays where it is in the world, 5 from the plane (taken 5
    // from the camera as before, it would be 7 from the plane, out of its range).
    D3DMATRIX view = IdentityMatrix();
    // Matrices act on row vectors, so the translation sits in the last row. The plane moves from
    // depth 10 to 12 in front of the camera.
    view.m[3][2] = 2.0f;
    m_device->SetTransform(D3DTS_VIEW, &view);
    EXPECT_TRUE(ColourNear(centre(), 0x506070));
    m_device->LightEnable(0, FALSE);
    // With the light off the ambient term remains, as in the second picture.
    EXPECT_TRUE(ColourNear(centre(), 0x102030));
}

// A light from behind the camera: the halfway vector lies between the way to the light (-z) and the
// way to the viewer, which a local viewer takes per vertex and a distant one as -z everywhere.
TEST_F(GlLitPictureTest, SpecularLightFollowsThePowerOfTheHalfwayCosineWhenEnabled)
{
    const float power = 8.0f;
    // Diffuse, ambient and emissive are all zero, so whatever appears is specular light.
    SetMaterial(D3DCOLORVALUE{}, {}, {}, D3DCOLORVALUE{1.0f, 0.5f, 0.25f, 1.0f}, power);
    D3DLIGHT9 light = DirectionalLight(D3DVECTOR{0.0f, 0.0f, 1.0f}, D3DCOLORVALUE{});
    light.Specular = kWhite;
    UseLight(light);
    // The light and material are ready, but specular is not enabled yet, so the plane must be
    // black.
    EXPECT_TRUE(ColourNear(Pixel(PlanePicture(10.0f, kTowardsCamera), kCentre, kCentre), 0x000000));

    m_device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    for (bool local : {true, false}) {
        m_device->SetRenderState(D3DRS_LOCALVIEWER, local);
        const std::vector<D3DCOLOR> picture = PlanePicture(10.0f, kTowardsCamera);
        for (int r : {0, 5, 12}) {
            // A distant viewer is in the same direction as the light, so the halfway vector equals
            // the normal and every sample has full strength.
            float halfway = 1.0f;
            if (local) {
                // The sum of the unit vectors towards the viewer and towards the light.
                const float d = std::sqrt(100.0f + static_cast<float>(r * r));
                // At r = 12, d is 15.62, which gives hx = -0.768 and hz = -1.640. The normalised
                // cosine is 0.906, and its eighth power 0.452.
                const float hx = -static_cast<float>(r) / d, hz = -10.0f / d - 1.0f;
                halfway = -hz / std::sqrt(hx * hx + hz * hz);
            }
            const float lit = std::pow(halfway, power);
            EXPECT_TRUE(ColourNear(Pixel(picture, kCentre + r, kCentre), Rgb(lit, 0.5f * lit, 0.25f * lit)))
                << "at " << r << (local ? " with a local viewer" : " with a distant viewer");
        }
    }
}

}  // namespace
}  // namespace d3d9
