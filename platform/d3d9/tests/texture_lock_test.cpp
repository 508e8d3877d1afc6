/*
 * Checks how the null device stores, locks and counts textures, and which creation requests it
 * accepts. Bytes are written through a lock and read back either through the level's surface or
 * directly from the null object's memory. Further tests cover the pitch of compressed levels, the
 * pools that allow locking, the lifetime a level shares with its texture and the separation of
 * cube faces. The table at the end sends single CreateTexture requests to a device whose
 * capabilities were adjusted before it was opened.
 */
#include "platform/d3d9/null/null_textures.h"
#include "platform/d3d9/tests/null_device_fixture.h"

#include <cstring>

namespace d3d9::testing {
namespace {

TEST_F(NullDeviceTest, TextureLevelsHoldTheirBytesAcrossLocksAndSurfaceViews)
{
    Open();
    // Zero levels asks for the full chain down to 1 x 1. The longer side decides its length: 64,
    // 32, 16, 8, 4, 2, 1 makes seven levels.
    const Ref<IDirect3DTexture9> texture = MakeTexture(64, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_EQ(texture->GetLevelCount(), 7u);
    D3DSURFACE_DESC desc{};
    // Each side is halved per level and never drops below 1. Level 3 is 8 x 2; at level 5 the
    // width is 2 and the height, 16 halved five times, stays at 1. The valid levels are 0 to 6, so
    // 7 is refused.
    ASSERT_EQ(texture->GetLevelDesc(3, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 2u);
    ASSERT_EQ(texture->GetLevelDesc(5, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(texture->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(3, &locked, nullptr, 0), D3D_OK);
    // 8 pixels of 4 bytes each; the index used below counts on rows without padding.
    EXPECT_EQ(locked.Pitch, 32);
    static_cast<DWORD*>(locked.pBits)[8 + 7] = 0xA1B2C3D4;  // row 1, last pixel
    ASSERT_EQ(texture->UnlockRect(3), D3D_OK);

    IDirect3DSurface9* level = nullptr;
    // The surface is a view of the same level and not a copy, so it must show the pixel written
    // through the texture's lock.
    ASSERT_EQ(texture->GetSurfaceLevel(3, &level), D3D_OK);
    ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[15], 0xA1B2C3D4u);
    level->UnlockRect();
    level->Release();
}

TEST_F(NullDeviceTest, ARectLockReachesThatRectangleAndASecondLockIsRefused)
{
    Open();
    const Ref<IDirect3DTexture9> texture = MakeTexture(64, 64, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED);
    const RECT rect{16, 8, 48, 40};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, 0), D3D_OK);
    *static_cast<WORD*>(locked.pBits) = 0xF800;
    // A level can be locked only once at a time. The refused call must leave the first lock
    // intact, as the unlock after it still succeeds and only a second unlock fails.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    const NullSurface* level = NullTexture::From(texture.Get())->Level(0);
    WORD pixel = 0;
    // The lock returned a pointer to the rectangle's own corner, so the pixel lies 8 rows down and
    // 16 pixels of 2 bytes in.
    std::memcpy(&pixel, level->Bits() + 8 * level->Pitch() + 16 * 2, 2);
    EXPECT_EQ(pixel, 0xF800);

    // The right edge of 65 is one past the 64 pixels of the level, so the rectangle is refused,
    // not clipped.
    const RECT outside{48, 0, 65, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
}

TEST_F(NullDeviceTest, CompressedLevelsArePitchedInRowsOfBlocks)
{
    Open();
    // DXT1 stores 4 x 4 pixels in a block of 8 bytes. A row of 64 pixels is 16 blocks, which gives
    // the pitch of 128, and 64 lines make 16 rows of blocks. A level smaller than a block still
    // takes a whole one.
    const Ref<IDirect3DTexture9> texture = MakeTexture(64, 64, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 128);
    texture->UnlockRect(0);
    const NullTexture* null = NullTexture::From(texture.Get());
    EXPECT_EQ(null->Level(0)->Rows(), 16u);
    EXPECT_EQ(null->Level(5)->Pitch(), 8u);  // 2 x 2: one block
    EXPECT_EQ(null->Level(5)->Rows(), 1u);
}

TEST_F(NullDeviceTest, DefaultPoolTexturesLockOnlyWhenDynamic)
{
    Open();
    D3DLOCKED_RECT locked{};
    // In the default pool only the dynamic texture can be locked. D3DLOCK_DISCARD also needs the
    // dynamic usage, which is why the managed texture refuses it, although it accepts a lock
    // without flags.
    const Ref<IDirect3DTexture9> target =
        MakeTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    const Ref<IDirect3DTexture9> dynamic = MakeTexture(32, 32, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    EXPECT_EQ(dynamic->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    dynamic->UnlockRect(0);
    const Ref<IDirect3DTexture9> managed = MakeTexture(32, 32, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED);
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
}

TEST_F(NullDeviceTest, ALevelSurfaceKeepsItsTextureAlive)
{
    Open();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    // One reference is left, the one held through the level surface, so the texture and its place
    // in the default pool count outlive the caller's pointer. Releasing the level returns 0 and
    // frees both.
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(m_null->DefaultPoolResources(), 1u);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(level->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(level->Release(), 0u);
    EXPECT_EQ(m_null->DefaultPoolResources(), 0u);
}

TEST_F(NullDeviceTest, CubeFacesAreSeparateSurfaces)
{
    Open();
    IDirect3DCubeTexture9* raw = nullptr;
    // An edge of 16 with zero levels gives the full chain of 16, 8, 4, 2 and 1.
    ASSERT_EQ(m_device->CreateCubeTexture(16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &raw, nullptr), D3D_OK);
    const Ref<IDirect3DCubeTexture9> cube = Ref<IDirect3DCubeTexture9>::Adopt(raw);
    EXPECT_EQ(cube->GetLevelCount(), 5u);
    D3DLOCKED_RECT locked{};
    // Writes to level 1 of one face only. The same level of the opposite face must still read
    // zero, which shows that faces do not share memory.
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &locked, nullptr, 0), D3D_OK);
    *static_cast<DWORD*>(locked.pBits) = 0x12345678;
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1);
    const NullCubeTexture* null = NullCubeTexture::From(cube.Get());
    DWORD value = 0;
    std::memcpy(&value, null->Face(D3DCUBEMAP_FACE_NEGATIVE_Y, 1)->Bits(), 4);
    EXPECT_EQ(value, 0x12345678u);
    std::memcpy(&value, null->Face(D3DCUBEMAP_FACE_POSITIVE_Y, 1)->Bits(), 4);
    EXPECT_EQ(value, 0u);
    // Faces are numbered 0 to 5, so 6 is the first invalid one.
    EXPECT_EQ(cube->LockRect(6, 0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
}

// One CreateTexture request with its expected result. textureCaps is added to the adapter's
// capabilities for this case, and levelCount matters only when the request succeeds.
struct TextureRequest {
    // Used unchanged as the test name, so it may hold only letters, digits and underscores.
    const char* name;
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD textureCaps;
    HRESULT expected;
    UINT levelCount;
};

class TextureRequestTest : public NullDeviceTest, public ::testing::WithParamInterface<TextureRequest> {};

TEST_P(TextureRequestTest, FollowsCapabilitiesFormatsAndPools)
{
    const TextureRequest& r = GetParam();
    // Has to come before Open so that the device is created with these capabilities. The bits are
    // combined with those already set, so a row can add restrictions but not remove any.
    MutableNullDisplay().adapters[0].caps.TextureCaps |= r.textureCaps;
    Open();
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(m_device->CreateTexture(r.width, r.height, r.levels, r.usage, r.format, r.pool, &texture, nullptr),
              r.expected);
    // A refused request leaves the pointer null, and there is no level count to check.
    if (!texture) {
        return;
    }
    EXPECT_EQ(texture->GetLevelCount(), r.levelCount);
    texture->Release();
}

// With automatic mip generation a full chain is requested but only one level is exposed. A 16 x 16
// texture has five levels at most, so six are refused. A 300 x 200 texture fails when only powers
// of two are allowed, and passes with one level once the conditional bit is set as well.
INSTANTIATE_TEST_SUITE_P(
    Requests, TextureRequestTest,
    ::testing::Values(
        TextureRequest{"automatic_mips_expose_one_level", 256, 256, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                       D3DPOOL_MANAGED, 0, D3D_OK, 1},
        TextureRequest{"unsupported_format", 16, 16, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, 0, D3DERR_INVALIDCALL, 0},
        TextureRequest{"too_wide", 8192, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, D3DERR_INVALIDCALL, 0},
        TextureRequest{"too_many_levels", 16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, D3DERR_INVALIDCALL, 0},
        TextureRequest{"render_target_outside_default_pool", 16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                       D3DPOOL_MANAGED, 0, D3DERR_INVALIDCALL, 0},
        TextureRequest{"non_power_of_two_on_pow2_device", 300, 200, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                       D3DPTEXTURECAPS_POW2, D3DERR_INVALIDCALL, 0},
        TextureRequest{"conditional_non_power_of_two", 300, 200, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                       D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, D3D_OK, 1},
        TextureRequest{"square_only", 128, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DPTEXTURECAPS_SQUAREONLY,
                       D3DERR_INVALIDCALL, 0}),
    [](const ::testing::TestParamInfo<TextureRequest>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace d3d9::testing
