#include <cstring>

#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_raster_access.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "engine/d3d9/tests/d3d9_driver_fixture.h"

namespace ox::testing {
namespace {

// Most engine states carry their value in the pointer itself instead of pointing to it. Fog
// density is different: it is passed as the address of a float.
void* Value(std::uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// Rasters and textures of the tests: the view and the filter-and-addressing word live beside them.
struct FakeRaster {
    D3D9RasterView view;
};

struct FakeTexture {
    Raster* raster;
    std::uint32_t filterAddressing;
};

// Raster pointers in these tests really point to a FakeRaster, so they may be read only through
// this function and never as a Raster.
const D3D9RasterView* ViewOf(const Raster* raster)
{
    return &reinterpret_cast<const FakeRaster*>(raster)->view;
}

// The lambdas capture nothing, so they convert to plain function pointers. The table has static
// storage, which keeps its address valid for as long as it is registered.
constexpr D3D9TextureAccess kFakeTextures{
    [](const Texture* texture) { return reinterpret_cast<const FakeTexture*>(texture)->raster; },
    [](const Texture* texture) { return reinterpret_cast<const FakeTexture*>(texture)->filterAddressing; },
};

class D3D9RenderStateTest : public D3D9DriverTest {
protected:
    void SetUp() override
    {
        D3D9DriverTest::SetUp();
        // The engine is started first, and the records are cleared last, so the call counts in a
        // test leave out what the start sent to the device.
        Start();
        D3D9SetRasterViewAccess(&ViewOf);
        D3D9SetTextureAccess(&kFakeTextures);
        Null().ClearRecords();
    }

    void TearDown() override
    {
        // The access functions are taken away before the base fixture shuts down, so no
        // registration is carried into the next test.
        D3D9SetRasterViewAccess(nullptr);
        D3D9SetTextureAccess(nullptr);
        D3D9DriverTest::TearDown();
    }

    int Set(std::int32_t state, std::uintptr_t value) { return D3D9SetEngineRenderState(state, Value(value)); }
    std::uint32_t Get(std::int32_t state)
    {
        // The odd starting value shows up in a comparison if the getter reports success without
        // writing anything.
        std::uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(D3D9GetEngineRenderState(state, &value), 1) << state;
        return value;
    }
    static Raster* AsRaster(FakeRaster* raster) { return reinterpret_cast<Raster*>(raster); }
    static const Texture* AsTexture(const FakeTexture* texture) { return reinterpret_cast<const Texture*>(texture); }
};

TEST_F(D3D9RenderStateTest, InitialStateReachesTheDevice)
{
    EXPECT_EQ(Null().RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(Null().RenderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(Null().RenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(Null().RenderState(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHAFUNC), D3DCMP_GREATER);
    EXPECT_EQ(Null().RenderState(D3DRS_CULLMODE), D3DCULL_CW);
    EXPECT_EQ(Null().RenderState(D3DRS_FOGTABLEMODE), D3DFOG_LINEAR);
    EXPECT_EQ(Null().RenderState(D3DRS_FOGVERTEXMODE), D3DFOG_NONE);
    EXPECT_EQ(Null().RenderState(D3DRS_LIGHTING), 0u);
    // Sampler 3 and stage 5 are looked at to show that setup goes beyond the first stage. Direct3D
    // 9's own defaults are point minification and a border colour of 0, which differ from the
    // values expected here.
    EXPECT_EQ(Null().State().samplerStates[3][D3DSAMP_MINFILTER], D3DTEXF_LINEAR);
    EXPECT_EQ(Null().State().samplerStates[3][D3DSAMP_BORDERCOLOR], 0xFF000000u);
    EXPECT_EQ(Null().State().stageStates[0][D3DTSS_COLOROP], D3DTOP_SELECTARG2);
    EXPECT_EQ(Null().State().stageStates[5][D3DTSS_COLOROP], D3DTOP_DISABLE);
    EXPECT_EQ(Get(kEngineStateTextureFilter), 2u);
    EXPECT_EQ(Get(kEngineStateTextureAddress), D3DTADDRESS_WRAP);
}

TEST_F(D3D9RenderStateTest, QueuedStatesCoalesceUntilTheFlush)
{
    D3D9SetRenderState(D3DRS_TEXTUREFACTOR, 5);
    D3D9SetRenderState(D3DRS_TEXTUREFACTOR, 6);
    D3D9SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The cache compares with what the device last received, so going to D3DCULL_NONE and back
    // leaves nothing to send. The texture factor is sent once, with its last value, 6.
    D3D9SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);  // back to the sent value
    EXPECT_EQ(Count("SetRenderState"), 0u);
    ASSERT_EQ(D3D9FlushRenderStates(), 1);
    EXPECT_EQ(CountWith("SetRenderState", D3DRS_TEXTUREFACTOR), 1u);
    EXPECT_EQ(CountWith("SetRenderState", D3DRS_CULLMODE), 0u);
    EXPECT_EQ(Null().RenderState(D3DRS_TEXTUREFACTOR), 6u);
    // A second flush with nothing queued adds no call, so the total stays at 1.
    ASSERT_EQ(D3D9FlushRenderStates(), 1);
    EXPECT_EQ(Count("SetRenderState"), 1u);
}

TEST_F(D3D9RenderStateTest, SamplerStatesGoAtOnceAndOnlyWhenChanged)
{
    EXPECT_EQ(D3D9SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), 1);
    EXPECT_EQ(D3D9SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), 1);
    EXPECT_EQ(Count("SetSamplerState"), 1u);
    // Sampler 8 is refused, as is state 14: the last sampler state of Direct3D 9 is
    // D3DSAMP_DMAPOFFSET, 13.
    EXPECT_EQ(D3D9SetSamplerState(8, D3DSAMP_ADDRESSU, 1), 0);
    EXPECT_EQ(D3D9SetSamplerState(0, 14, 1), 0);
}

TEST_F(D3D9RenderStateTest, DepthTestOffWithWritesOnKeepsDepthWithFunctionAlways)
{
    ASSERT_EQ(Set(kEngineStateZTestEnable, 0), 1);
    D3D9FlushRenderStates();
    // Direct3D writes no depth while D3DRS_ZENABLE is off. With the test off but writes on, depth
    // therefore stays enabled and the comparison passes everything; it goes off only once writes
    // are off too.
    EXPECT_EQ(Null().RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(Null().RenderState(D3DRS_ZFUNC), D3DCMP_ALWAYS);
    ASSERT_EQ(Set(kEngineStateZWriteEnable, 0), 1);
    D3D9FlushRenderStates();
    EXPECT_EQ(Null().RenderState(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(Null().RenderState(D3DRS_ZWRITEENABLE), 0u);
    ASSERT_EQ(Set(kEngineStateZTestEnable, 1), 1);
    D3D9FlushRenderStates();
    EXPECT_EQ(Null().RenderState(D3DRS_ZENABLE), 1u);
    // Turning the test on again brings back the less-or-equal function, and the write setting
    // stays off because the two engine states are kept apart.
    EXPECT_EQ(Null().RenderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(Get(kEngineStateZWriteEnable), 0u);
}

TEST_F(D3D9RenderStateTest, BlendingFollowsVertexAlphaOrTheStageZeroRastersAlpha)
{
    // The 1 in the third field marks the raster as having alpha; the rasters with 0 there do not.
    FakeRaster alphaRaster{{nullptr, -1, 1, 0, 0}};
    ASSERT_EQ(Set(kEngineStateVertexAlphaEnable, 1), 1);
    D3D9FlushRenderStates();
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHATESTENABLE), 1u);
    // The raster is bound before vertex alpha is turned off, so blending has a second reason to
    // stay on through the next flush.
    ASSERT_EQ(D3D9SetEngineRenderState(kEngineStateTextureRaster, AsRaster(&alphaRaster)), 1);
    ASSERT_EQ(Set(kEngineStateVertexAlphaEnable, 0), 1);
    D3D9FlushRenderStates();
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    // Alpha function always: no alpha test while blending.
    ASSERT_EQ(Set(kEngineStateAlphaTestFunction, D3DCMP_ALWAYS), 1);
    D3D9FlushRenderStates();
    // A function that passes every pixel makes the test pointless, so it is turned off although
    // blending stays on. The function itself is still sent.
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHAFUNC), D3DCMP_ALWAYS);
    ASSERT_EQ(D3D9SetEngineRenderState(kEngineStateTextureRaster, nullptr), 1);
    D3D9FlushRenderStates();
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHABLENDENABLE), 0u);
}

TEST_F(D3D9RenderStateTest, FogFollowsTheDevicesFogCapabilities)
{
    ASSERT_EQ(Set(kEngineStateFogType, 2), 1);
    ASSERT_EQ(Set(kEngineStateFogEnable, 1), 1);
    D3D9FlushRenderStates();
    // Engine fog types are not Direct3D's numbers: type 2 gives D3DFOG_EXP, which is 1, and type 3
    // gives D3DFOG_EXP2, which is 2.
    EXPECT_EQ(Null().RenderState(D3DRS_FOGTABLEMODE), D3DFOG_EXP);
    EXPECT_EQ(Null().RenderState(D3DRS_FOGENABLE), 1u);
    EXPECT_EQ(Set(kEngineStateFogType, 4), 0);
    const float density = 0.25f;
    ASSERT_EQ(D3D9SetEngineRenderState(kEngineStateFogDensity, const_cast<float*>(&density)), 1);
    float read = 0.0f;
    const std::uint32_t bits = Get(kEngineStateFogDensity);
    // The density comes back as the bits of a float in an integer, so they are copied into a float
    // and not converted.
    std::memcpy(&read, &bits, sizeof(read));
    EXPECT_EQ(read, 0.25f);

    ASSERT_EQ(Set(kEngineStateFogEnable, 0), 1);
    d3d9Device.caps.RasterCaps &= ~(D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE);
    // Without either fog capability the request is still answered with 1, but fog stays off, as
    // the read after it shows.
    EXPECT_EQ(Set(kEngineStateFogEnable, 1), 1);
    EXPECT_EQ(Get(kEngineStateFogEnable), 0u);
}

TEST_F(D3D9RenderStateTest, UnreadableAndUnhandledCodesAnswerZero)
{
    std::uint32_t value = 7;
    ASSERT_EQ(Set(kEngineStateTextureAddressU, D3DTADDRESS_CLAMP), 1);
    // U is now clamp while V is still wrap, so no single addressing value describes both. The
    // getter answers 0 and also overwrites the 7 with 0.
    EXPECT_EQ(D3D9GetEngineRenderState(kEngineStateTextureAddress, &value), 0);
    EXPECT_EQ(value, 0u);
    for (std::int32_t code : {5, 18, 19, 0, 31}) {
        EXPECT_EQ(D3D9GetEngineRenderState(code, &value), 0) << code;
    }
    // Perspective correction can be confirmed but not turned off: 1 is accepted and 0 refused.
    EXPECT_EQ(Set(kEngineStateTexturePerspective, 0), 0);
    EXPECT_EQ(Set(kEngineStateTexturePerspective, 1), 1);
    EXPECT_EQ(Set(18, 1), 0);
    EXPECT_EQ(Set(kEngineStateTextureAddress, 5), 0);
    EXPECT_EQ(Set(kEngineStateTextureFilter, 14), 0);
}

TEST_F(D3D9RenderStateTest, QueuedEngineStatesKeepTheirMirrors)
{
    ASSERT_EQ(Set(kEngineStateStencilFunction, D3DCMP_EQUAL), 1);
    ASSERT_EQ(Set(kEngineStateShadeMode, D3DSHADE_FLAT), 1);
    ASSERT_EQ(Set(kEngineStateAlphaReference, 128), 1);
    // These reads come before the flush, so they show that the engine's copy changes when a state
    // is queued and not when it is sent.
    EXPECT_EQ(Get(kEngineStateStencilFunction), D3DCMP_EQUAL);
    EXPECT_EQ(Get(kEngineStateShadeMode), D3DSHADE_FLAT);
    EXPECT_EQ(Get(kEngineStateAlphaReference), 128u);
    D3D9FlushRenderStates();
    EXPECT_EQ(Null().RenderState(D3DRS_STENCILFUNC), D3DCMP_EQUAL);
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHAREF), 128u);
}

TEST_F(D3D9RenderStateTest, TextureBindingSendsAddressingAndFilterOnceThenBindsItsRaster)
{
    IDirect3DTexture9* device = nullptr;
    ASSERT_EQ(d3d9Device.device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &device, nullptr), D3D_OK);
    FakeRaster raster{{device, -1, 0, 0, 0}};
    // Clamp is 3 and mirror is 2, so the word is 0x2304: filter 4, U addressing 3 and V addressing
    // 2.
    const FakeTexture texture{AsRaster(&raster), D3DTADDRESS_CLAMP << 8 | D3DTADDRESS_MIRROR << 12 | 4};
    // Creating the texture was recorded as well; clearing here limits the counts to the binding.
    Null().ClearRecords();
    ASSERT_EQ(D3D9SetTexture(AsTexture(&texture), 1), 1);
    ASSERT_EQ(D3D9SetTexture(AsTexture(&texture), 1), 1);
    EXPECT_EQ(CountWith("SetTexture", 1), 1u);
    EXPECT_EQ(Null().State().samplerStates[1][D3DSAMP_ADDRESSU], D3DTADDRESS_CLAMP);
    EXPECT_EQ(Null().State().samplerStates[1][D3DSAMP_ADDRESSV], D3DTADDRESS_MIRROR);
    EXPECT_EQ(Null().State().samplerStates[1][D3DSAMP_MIPFILTER], D3DTEXF_POINT);
    EXPECT_EQ(Count("SetSamplerState"), 3u);  // U, V, mip filter: minification and magnification were linear
    EXPECT_EQ(Null().State().textures[1].Get(), device);
    EXPECT_EQ(D3D9GetRaster(1), AsRaster(&raster));
    ASSERT_EQ(D3D9SetTexture(nullptr, 1), 1);
    EXPECT_EQ(D3D9GetRaster(1), nullptr);
    EXPECT_EQ(Null().State().textures[1].Get(), nullptr);
    // The reference from CreateTexture is given up only after stage 1 has been emptied.
    device->Release();
}

TEST_F(D3D9RenderStateTest, TextureValuesOutsideTheTablesAreNotSent)
{
    FakeRaster raster{{nullptr, -1, 0, 0, 0}};
    // The word holds U addressing 9, V addressing 0 and filter 0xEE. Direct3D 9 addressing modes
    // run from 1 to 5, so neither mode is valid. Sampler states keep their starting values, yet
    // the raster is still bound.
    const FakeTexture broken{AsRaster(&raster), 9u << 8 | 0u << 12 | 0xEE};
    ASSERT_EQ(D3D9SetTexture(AsTexture(&broken), 0), 1);
    EXPECT_EQ(Count("SetSamplerState"), 0u);
    EXPECT_EQ(Get(kEngineStateTextureFilter), 2u);
    EXPECT_EQ(Get(kEngineStateTextureAddressU), D3DTADDRESS_WRAP);
    EXPECT_EQ(D3D9GetRaster(0), AsRaster(&raster));
}

TEST_F(D3D9RenderStateTest, ResetRestoreKeepsEngineStatesAndUnbindsTextures)
{
    FakeRaster raster{{nullptr, -1, 1, 0, 0}};
    ASSERT_EQ(Set(kEngineStateTextureFilter, 5), 1);
    ASSERT_EQ(Set(kEngineStateFogType, 3), 1);
    ASSERT_EQ(Set(kEngineStateAlphaReference, 40), 1);
    ASSERT_EQ(D3D9SetEngineRenderState(kEngineStateTextureRaster, AsRaster(&raster)), 1);
    // This flush turns blending on through the raster's alpha, so the 0 expected after the restore
    // is a real change.
    D3D9FlushRenderStates();
    Null().LoseDevice();
    // A lost Direct3D 9 device cannot be reset at once; it first has to report that it is ready,
    // which this step arranges.
    Null().MakeDeviceResettable();
    ASSERT_EQ(D3D9RestoreDevice(), 1);
    // No flush follows the restore, so the restore itself must have sent these states again.
    // Filter 5 stands for point minification with linear mip filtering.
    EXPECT_EQ(Null().State().samplerStates[0][D3DSAMP_MIPFILTER], D3DTEXF_LINEAR);
    EXPECT_EQ(Null().State().samplerStates[0][D3DSAMP_MINFILTER], D3DTEXF_POINT);
    EXPECT_EQ(Null().RenderState(D3DRS_FOGTABLEMODE), D3DFOG_EXP2);
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHAREF), 40u);
    // Texture alpha went with the texture: blending follows vertex alpha alone.
    EXPECT_EQ(Null().RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(D3D9GetRaster(0), nullptr);
}

}  // namespace
}  // namespace ox::testing
