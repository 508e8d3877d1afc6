/*
 * Exercises the thin layer between the engine and the Direct3D device: vertex declarations, stream
 * and format bindings, draws, transforms, lights, materials, frustum tests and capability queries.
 * Most of it keeps a copy of what the device was last given and drops calls that would change
 * nothing. The tests therefore make a call twice and count what the null device recorded, then
 * read the device state to see that the right value arrived. The copy must follow the device
 * exactly, or a needed call would be dropped.
 */
#include <cstring>

#include "engine/core/bounding_box.h"
#include "engine/core/camera.h"
#include "engine/core/matrix.h"
#include "engine/core/sphere.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_services.h"
#include "engine/d3d9/d3d9_draw.h"
#include "engine/d3d9/d3d9_lights.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_surface_properties.h"
#include "engine/d3d9/d3d9_transforms.h"
#include "engine/d3d9/d3d9_vertex_declarations.h"
#include "engine/d3d9/tests/d3d9_driver_fixture.h"

namespace ox::testing {
namespace {

// Start itself talks to the device, so the records are cleared after it and the counts in the
// tests begin at zero.
class D3D9DeviceServicesTest : public D3D9DriverTest {
protected:
    void SetUp() override
    {
        D3D9DriverTest::SetUp();
        Start();
        Null().ClearRecords();
    }
};

// A list no part of the driver asks for.
const D3DVERTEXELEMENT9 kPositionNormal[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    D3DDECL_END(),
};

TEST_F(D3D9DeviceServicesTest, IdenticalDeclarationsAreSharedAndMadeAgainAfterTheLastRelease)
{
    IDirect3DVertexDeclaration9* first = nullptr;
    IDirect3DVertexDeclaration9* second = nullptr;
    ASSERT_EQ(D3D9VertexDeclarationCreate(kPositionNormal, &first), 1);
    ASSERT_EQ(D3D9VertexDeclarationCreate(kPositionNormal, &second), 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Count("CreateVertexDeclaration"), 1u);
    // The release returns the users that remain: two creates shared one declaration, so the first
    // release leaves 1 and the second 0.
    EXPECT_EQ(D3D9VertexDeclarationRelease(first), 1u);
    EXPECT_EQ(D3D9VertexDeclarationRelease(second), 0u);
    IDirect3DVertexDeclaration9* third = nullptr;
    ASSERT_EQ(D3D9VertexDeclarationCreate(kPositionNormal, &third), 1);
    EXPECT_EQ(Count("CreateVertexDeclaration"), 2u);
    UINT count = 0;
    ASSERT_EQ(third->GetDeclaration(nullptr, &count), D3D_OK);
    // The end marker counts as an element: position, normal and end make 3.
    EXPECT_EQ(count, 3u);
    // A different list is a different declaration; the stop releases what is left.
    const D3DVERTEXELEMENT9 positionOnly[] = {kPositionNormal[0], D3DDECL_END()};
    IDirect3DVertexDeclaration9* other = nullptr;
    // The shorter list starts with the same element as the cached one, so a comparison of the
    // first element alone would wrongly share them.
    ASSERT_EQ(D3D9VertexDeclarationCreate(positionOnly, &other), 1);
    EXPECT_NE(other, third);
}

TEST_F(D3D9DeviceServicesTest, DeclarationReleasedWhileBoundIsMadeAgainOnceTheDeviceLetsItGo)
{
    IDirect3DVertexDeclaration9* bound = nullptr;
    ASSERT_EQ(D3D9VertexDeclarationCreate(kPositionNormal, &bound), 1);
    ASSERT_EQ(D3D9SetVertexDeclaration(bound), 1);
    EXPECT_EQ(D3D9VertexDeclarationRelease(bound), 0u) << "the device's reference is given up with the last owner's";
    const D3DVERTEXELEMENT9 positionOnly[] = {kPositionNormal[0], D3DDECL_END()};
    IDirect3DVertexDeclaration9* other = nullptr;
    ASSERT_EQ(D3D9VertexDeclarationCreate(positionOnly, &other), 1);
    // Binding another declaration makes the device drop its hold on the first one. From here on a
    // cache entry still pointing to it would be stale.
    ASSERT_EQ(D3D9SetVertexDeclaration(other), 1);
    IDirect3DVertexDeclaration9* again = nullptr;
    ASSERT_EQ(D3D9VertexDeclarationCreate(kPositionNormal, &again), 1);
    // One for bound, one for other and one for again: the released declaration was not handed out
    // a second time.
    EXPECT_EQ(Count("CreateVertexDeclaration"), 3u);
    UINT count = 0;
    // Asking the new declaration for its size shows that the pointer leads to a living object.
    ASSERT_EQ(again->GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 3u);
}

// The device's binding outlives the last user: the stop's unbinding frees the declaration, and the
// cache must not release it a second time.
TEST_F(D3D9DeviceServicesTest, DeclarationStillBoundWhenItsLastUserReleasesItIsFreedOnlyOnce)
{
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(D3D9VertexDeclarationCreate(kPositionNormal, &declaration), 1);
    ASSERT_EQ(D3D9SetVertexDeclaration(declaration), 1);
    EXPECT_EQ(D3D9VertexDeclarationRelease(declaration), 0u);
    IDirect3DVertexDeclaration9* again = nullptr;
    ASSERT_EQ(D3D9VertexDeclarationCreate(kPositionNormal, &again), 1);
    // The old declaration is still bound to the device at this point, yet the cache has given it
    // up and makes a second one for the same list.
    EXPECT_EQ(Count("CreateVertexDeclaration"), 2u);
    EXPECT_EQ(D3D9VertexDeclarationRelease(again), 0u);
}

TEST_F(D3D9DeviceServicesTest, DeclarationWithoutItsEndIsRefused)
{
    D3DVERTEXELEMENT9 endless[MAXD3DDECLLENGTH];
    // Every slot holds a position element, so no end marker lies within the longest list allowed.
    // The search for the end has to stop at that length, and the list is refused before the device
    // sees it.
    for (D3DVERTEXELEMENT9& element : endless) {
        element = kPositionNormal[0];
    }
    IDirect3DVertexDeclaration9* declaration = nullptr;
    EXPECT_EQ(D3D9VertexDeclarationCreate(endless, &declaration), 0);
    EXPECT_EQ(Count("CreateVertexDeclaration"), 0u);
}

TEST_F(D3D9DeviceServicesTest, BindingsReachTheDeviceOnlyWhenTheyChange)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(d3d9Device.device->CreateVertexBuffer(256, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr),
              D3D_OK);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(D3D9VertexDeclarationCreate(kPositionNormal, &declaration), 1);
    // The second pass repeats the same bindings and must add no device calls.
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(D3D9SetStreamSource(0, buffer, 16, 16), 1);
        EXPECT_EQ(D3D9SetVertexDeclaration(declaration), 1);
    }
    EXPECT_EQ(Count("SetStreamSource"), 1u);
    EXPECT_EQ(Count("SetVertexDeclaration"), 1u);
    // Format and declaration displace each other in the cache.
    EXPECT_EQ(D3D9SetVertexFormat(D3DFVF_XYZ), 1);
    EXPECT_EQ(D3D9SetVertexDeclaration(declaration), 1);
    EXPECT_EQ(D3D9SetVertexFormat(D3DFVF_XYZ), 1);
    // The order was declaration, format, declaration, format. Each switch must reach the device,
    // because setting one replaces the other there; hence 2 calls of each kind.
    EXPECT_EQ(Count("SetVertexDeclaration"), 2u);
    EXPECT_EQ(Count("SetFVF"), 2u);

    // With 0 as the second argument the cached offset is 0, although the entry carries other
    // numbers. The entry without a buffer leaves stream 1 unbound.
    const D3D9StreamEntry entries[2] = {{buffer, 32, 16, 0}, {nullptr, 0, 0, 0}};
    EXPECT_EQ(D3D9SetStreams(entries, 0), 1);
    EXPECT_EQ(d3d9Bindings.streams[0].offset, 0u);
    EXPECT_EQ(d3d9Bindings.streams[1].buffer, nullptr);
    buffer->Release();
}

TEST_F(D3D9DeviceServicesTest, FailedSetLeavesTheCacheUnset)
{
    Null().FailNextCalls("SetFVF", D3DERR_INVALIDCALL);
    EXPECT_EQ(D3D9SetVertexFormat(D3DFVF_XYZ), 0);
    // The same value again: had the cache kept it from the failed call, this one would be dropped
    // as unchanged and the device would stay without the format.
    EXPECT_EQ(D3D9SetVertexFormat(D3DFVF_XYZ), 1);
    EXPECT_EQ(Count("SetFVF"), 2u);
}

TEST_F(D3D9DeviceServicesTest, DrawsFlushTheQueueAndUserPointerDrawsUnbindStreamZero)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(d3d9Device.device->CreateVertexBuffer(256, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr),
              D3D_OK);
    ASSERT_EQ(D3D9SetStreamSource(0, buffer, 0, 12), 1);
    ASSERT_EQ(D3D9SetVertexFormat(D3DFVF_XYZ), 1);
    ASSERT_EQ(d3d9Device.device->BeginScene(), D3D_OK);
    // The state waits in the queue until a draw; finding 9 on the device below shows that the draw
    // sent it.
    D3D9SetRenderState(D3DRS_TEXTUREFACTOR, 9);
    // One triangle of three positions, three floats each, which makes the stride 12 bytes.
    const float vertices[9] = {};
    EXPECT_EQ(D3D9DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), 1);
    EXPECT_EQ(Null().RenderState(D3DRS_TEXTUREFACTOR), 9u);
    // Direct3D leaves stream 0 unbound after a user-pointer draw. The cache has to forget the
    // buffer as well, or setting the same buffer next time would be skipped and the draw would
    // have no vertices.
    EXPECT_EQ(d3d9Bindings.streams[0].buffer, nullptr);
    EXPECT_EQ(Null().State().streams[0].buffer.Get(), nullptr);
    ASSERT_EQ(d3d9Device.device->EndScene(), D3D_OK);
    buffer->Release();
}

TEST_F(D3D9DeviceServicesTest, UnchangedTransformsAreNotSent)
{
    D3DMATRIX view{};
    // Twos on the diagonal, so the matrix differs from the identity and the first call has
    // something to send.
    view.m[0][0] = view.m[1][1] = view.m[2][2] = view.m[3][3] = 2.0f;
    EXPECT_EQ(D3D9SetTransform(D3DTS_VIEW, &view), 1);
    EXPECT_EQ(D3D9SetTransform(D3DTS_VIEW, &view), 1);
    EXPECT_EQ(Count("SetTransform"), 1u);
    EXPECT_EQ(D3D9SetWorldTransform(nullptr), 1);  // already identity
    Matrix world{};
    world.right = {1, 0, 0};
    world.up = {0, 1, 0};
    world.at = {0, 0, 1};
    world.pos = {5, 6, 7};
    EXPECT_EQ(D3D9SetWorldTransform(&world), 1);
    EXPECT_EQ(D3D9SetWorldTransform(&world), 1);
    // One call for the view and one for the world matrix; the null matrix and the repeats sent
    // nothing.
    EXPECT_EQ(Count("SetTransform"), 2u);
    // The position goes into the fourth row, so {5, 6, 7} puts 6 in m[3][1]. The fourth column is
    // filled in, with 1 in the corner.
    EXPECT_EQ(Null().Transform(D3DTS_WORLD).m[3][1], 6.0f);
    EXPECT_EQ(Null().Transform(D3DTS_WORLD).m[3][3], 1.0f);
    // The identity flag wins over the stored numbers: pos.x is still 5, but 0 reaches the device.
    world.flags = kMatrixFlagIdentity;
    EXPECT_EQ(D3D9SetWorldTransform(&world), 1);
    EXPECT_EQ(Null().Transform(D3DTS_WORLD).m[3][0], 0.0f);
    // The count is the first index past the cached transforms, so it is refused.
    EXPECT_EQ(D3D9SetTransform(kD3D9TransformCount, &view), 0);
}

TEST_F(D3D9DeviceServicesTest, LightsAreSentAgainWhenAnyOfTheirFieldsChange)
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    light.Range = 10.0f;
    light.Attenuation0 = 1.0f;
    ASSERT_EQ(D3D9SetLight(0, &light), 1);
    ASSERT_EQ(D3D9SetLight(0, &light), 1);
    EXPECT_EQ(Count("SetLight"), 1u);
    // The type, colour and range stay as they were, so the light is sent again just for this
    // field. The same holds for the specular colour below, which makes 3 calls with the first one.
    light.Attenuation1 = 0.5f;
    ASSERT_EQ(D3D9SetLight(0, &light), 1);
    light.Specular = D3DCOLORVALUE{1, 0, 0, 1};
    ASSERT_EQ(D3D9SetLight(0, &light), 1);
    EXPECT_EQ(Count("SetLight"), 3u);
    EXPECT_EQ(Null().State().lights.at(0).Specular.r, 1.0f);

    EXPECT_EQ(D3D9EnableLight(5, TRUE), 1);  // beyond the cache: ignored
    EXPECT_EQ(D3D9EnableLight(0, TRUE), 1);
    EXPECT_EQ(D3D9EnableLight(0, TRUE), 1);
    // Of the three enable calls one reaches the device: light 5 is ignored and the second call for
    // light 0 changes nothing.
    EXPECT_EQ(Count("LightEnable"), 1u);
}

TEST_F(D3D9DeviceServicesTest, SurfacePropertiesModulateTheMaterialAndSkipRepeats)
{
    // The ambient colour is shared state that the material calculation reads, so it is set before
    // the call.
    d3d9AmbientColour = D3D9AmbientColour{0.5f, 0.5f, 0.5f, 1.0f};
    const D3D9SurfaceProperties properties{1.0f, 0.0f, 1.0f};
    const ColorRGBA red{255, 0, 0, 128};
    ASSERT_EQ(D3D9SetSurfaceProperties(&properties, red, kD3D9SurfaceModulateColour), 1);
    ASSERT_EQ(D3D9SetSurfaceProperties(&properties, red, kD3D9SurfaceModulateColour), 1);
    EXPECT_EQ(Count("SetMaterial"), 1u);
    const D3DMATERIAL9& material = Null().State().material;
    EXPECT_FLOAT_EQ(material.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(material.Diffuse.a, 128.0f / 255.0f);
    // Half ambient light times a full red channel gives 0.5; green is 0 in the colour, so its
    // product is 0.
    EXPECT_FLOAT_EQ(material.Ambient.r, 0.5f);
    EXPECT_FLOAT_EQ(material.Ambient.g, 0.0f);
    DWORD ambient = 0;
    ASSERT_EQ(D3D9GetRenderState(D3DRS_AMBIENT, &ambient), 1);
    // The ambient light is already part of the material's ambient colour, so the render state is
    // plain white and does not scale it again.
    EXPECT_EQ(ambient, 0xFFFFFFFFu);

    ASSERT_EQ(D3D9SetSurfaceProperties(&properties, red, kD3D9SurfaceModulateColour | kD3D9SurfacePrelit), 1);
    ASSERT_EQ(D3D9GetRenderState(D3DRS_AMBIENT, &ambient), 1);
    // For prelit geometry the two change places: the render state carries the colour, alpha 128 as
    // 0x80 and red 255 as 0xFF, while the ambient light moves into the emissive colour.
    EXPECT_EQ(ambient, 0x80FF0000u);
    EXPECT_FLOAT_EQ(Null().State().material.Emissive.r, 0.5f);
    EXPECT_FLOAT_EQ(Null().State().material.Ambient.r, 0.0f);
}

// A camera looking down +z with the six planes of a box from -1 to 1 in x and y and 0 to 10 in z.
Camera BoxCamera()
{
    Camera camera{};
    // The normals point out of the box, so a point is inside when its dot product with the normal
    // is at most the distance. For z = 5 the first plane gives 5 against 10 and the second -5
    // against 0. The last three numbers are 0 where the normal's component on that axis is
    // negative.
    const FrustumPlane planes[kFrustumPlaneCount] = {
        {{0, 0, 1}, 10, 1, 1, 1}, {{0, 0, -1}, 0, 1, 1, 0}, {{-1, 0, 0}, 1, 0, 1, 1},
        {{0, 1, 0}, 1, 1, 1, 1},  {{1, 0, 0}, 1, 1, 1, 1},  {{0, -1, 0}, 1, 1, 0, 1},
    };
    std::memcpy(camera.frustumPlanes, planes, sizeof(planes));
    return camera;
}

TEST_F(D3D9DeviceServicesTest, FrustumTestsAcceptOnlyWhatLiesWhollyInside)
{
    const Camera camera = BoxCamera();
    const Sphere inside{{0, 0, 5}, 0.5f};
    // The centre is inside, but 0.9 + 0.5 = 1.4 reaches past the side at x = 1, so the sphere does
    // not count as inside.
    const Sphere crossing{{0.9f, 0, 5}, 0.5f};
    EXPECT_EQ(D3D9CameraSphereInFrustum(&camera, &inside), 1);
    EXPECT_EQ(D3D9CameraSphereInFrustum(&camera, &crossing), 0);

    // The first corner holds the larger coordinates and the second the smaller ones.
    const BoundingBox within{{0.5f, 0.5f, 6}, {-0.5f, -0.5f, 4}};
    const BoundingBox touchingOut{{3, 0.5f, 6}, {0.5f, -0.5f, 4}};  // crosses the +x side
    const BoundingBox outside{{5, 5, 6}, {4, 4, 4}};
    EXPECT_EQ(D3D9CameraBoxInFrustum(&camera, &within), 1);
    EXPECT_EQ(D3D9CameraBoxInFrustum(&camera, &touchingOut), 0);
    EXPECT_EQ(D3D9CameraBoxInFrustum(&camera, &outside), 0);
}

TEST_F(D3D9DeviceServicesTest, CapabilitiesAndCompressedTextureSupport)
{
    EXPECT_EQ(D3D9GetCaps()->MaxTextureWidth, 4096u);
    EXPECT_EQ(D3D9SupportsDXTTextures(), 1);
    // The list is changed without restarting the driver and the answer changes with it, so support
    // is looked up at the time of the call and not remembered from the start.
    Adapter().textureFormats = {D3DFMT_A8R8G8B8};
    EXPECT_EQ(D3D9SupportsDXTTextures(), 0);
}

}  // namespace
}  // namespace ox::testing
