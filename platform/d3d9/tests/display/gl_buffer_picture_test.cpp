/*
 * Draws coloured quads from vertex and index buffers and reads the back buffer, to check that a
 * draw uses the contents the buffer had when the draw was made. The fixture divides a vertex
 * buffer into slots of one quad; WriteQuad fills a slot under a lock and DrawQuad draws it. Tests
 * alternate writes and draws, then sample pixels in the middle of the areas the quads cover. The
 * lock flags decide what is at stake: a plain rewrite, a discard, or an append beside data already
 * drawn.
 */
#include "platform/d3d9/tests/display/gl_picture_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace d3d9 {
namespace {

// The size of a slot, so slot 1 starts at this byte offset and at vertex 4.
constexpr UINT kQuadBytes = 4 * sizeof(ScreenVertex);

// Pictures drawn from vertex and index buffers, in quads of four pre-transformed vertices.
class GlBufferPictureTest : public GlPictureTest {
protected:
    // The base set-up comes first because the calls after it use the device.
    void SetUp() override
    {
        GlPictureTest::SetUp();
        UseDiffuseOnly();
        m_device->SetFVF(kScreenFvf);
    }

    // Uses EXPECT_EQ because the fatal ASSERT macros cannot be used in a function that returns a
    // value; a failed creation is reported and the test goes on.
    Ref<IDirect3DVertexBuffer9> MakeVertexBuffer(UINT quads, DWORD usage, D3DPOOL pool)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(m_device->CreateVertexBuffer(quads * kQuadBytes, usage, kScreenFvf, pool, &buffer, nullptr), D3D_OK);
        return Ref<IDirect3DVertexBuffer9>::Adopt(buffer);
    }

    // Writes a quad at the quad slot under one lock of the given flags.
    static void WriteQuad(IDirect3DVertexBuffer9* buffer, UINT slot, const std::vector<ScreenVertex>& quad, DWORD flags)
    {
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(slot * kQuadBytes, kQuadBytes, &data, flags), D3D_OK);
        // Copies a full slot whatever the size of the vector, so the quad must hold at least four
        // vertices.
        std::memcpy(data, quad.data(), kQuadBytes);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    }

    void DrawQuad(IDirect3DVertexBuffer9* buffer, UINT slot)
    {
        ASSERT_EQ(m_device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex)), D3D_OK);
        // The slot is chosen by the start vertex, with the stream offset left at 0: slot 2 starts
        // at vertex 8. Two strip triangles use the slot's four vertices.
        ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, slot * 4, 2), D3D_OK);
    }

    // Resets depth along with colour, so depth left by an earlier picture cannot affect the next.
    void ClearToBlack() { m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0); }
};

TEST_F(GlBufferPictureTest, BufferDrawsWhatItsLatestUnlockLeftAndOnlyTheLockedRangeChanges)
{
    // Slot 0 is the left half and slot 1 the right half, so x = 16 and x = 48 are the middles of
    // the two.
    const Ref<IDirect3DVertexBuffer9> buffer = MakeVertexBuffer(2, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    WriteQuad(buffer.Get(), 0, PixelQuad(0, 0, 32, 64, 0xFFFF0000), 0);
    WriteQuad(buffer.Get(), 1, PixelQuad(32, 0, 64, 64, 0xFF00FF00), 0);
    ClearToBlack();
    DrawQuad(buffer.Get(), 0);
    DrawQuad(buffer.Get(), 1);
    std::vector<D3DCOLOR> picture = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(picture, 16, 32), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(picture, 48, 32), 0x00FF00));

    // Rewrites slot 1 alone. The left half must stay red, which shows that the upload did not
    // disturb bytes outside the locked range.
    WriteQuad(buffer.Get(), 1, PixelQuad(32, 0, 64, 64, 0xFF0000FF), 0);
    ClearToBlack();
    DrawQuad(buffer.Get(), 0);
    DrawQuad(buffer.Get(), 1);
    picture = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(picture, 16, 32), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(picture, 48, 32), 0x0000FF));
}

// Nested locks: the bytes written under the outer lock go up with the last unlock.
TEST_F(GlBufferPictureTest, IndexBufferChangedUnderNestedLocksDrawsItsNewIndices)
{
    const Ref<IDirect3DVertexBuffer9> vertices = MakeVertexBuffer(2, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    WriteQuad(vertices.Get(), 0, PixelQuad(0, 0, 32, 64, 0xFFFF0000), 0);
    WriteQuad(vertices.Get(), 1, PixelQuad(32, 0, 64, 64, 0xFF00FF00), 0);
    IDirect3DIndexBuffer9* made = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(6 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &made,
                                          nullptr),
              D3D_OK);
    const Ref<IDirect3DIndexBuffer9> indices = Ref<IDirect3DIndexBuffer9>::Adopt(made);
    const auto writeQuadIndices = [&](WORD first) {
        void* outer = nullptr;
        void* inner = nullptr;
        // Offset 0 and size 0 lock the whole buffer.
        ASSERT_EQ(indices->Lock(0, 0, &outer, 0), D3D_OK);
        ASSERT_EQ(indices->Lock(0, 2, &inner, D3DLOCK_READONLY), D3D_OK);
        // Ends the inner lock only; the outer pointer is still in use below.
        ASSERT_EQ(indices->Unlock(), D3D_OK);
        // Two triangles that share an edge. With first = 4 the indices are 4, 5, 6 and 5, 7, 6,
        // which is the second quad.
        const WORD quad[6] = {first,
                              static_cast<WORD>(first + 1),
                              static_cast<WORD>(first + 2),
                              static_cast<WORD>(first + 1),
                              static_cast<WORD>(first + 3),
                              static_cast<WORD>(first + 2)};
        // Written after the first Unlock on purpose: an upload made at that point would miss these
        // indices.
        std::memcpy(outer, quad, sizeof quad);
        ASSERT_EQ(indices->Unlock(), D3D_OK);
    };
    // Both buffers are bound once, before the loop, so the second pass must notice the new indices
    // without a fresh SetIndices.
    m_device->SetStreamSource(0, vertices.Get(), 0, sizeof(ScreenVertex));
    m_device->SetIndices(indices.Get());
    for (const auto& [first, drawnX, emptyX, colour] :
         {std::tuple{WORD{0}, 16u, 48u, 0xFF0000u}, {WORD{4}, 48u, 16u, 0x00FF00u}}) {
        writeQuadIndices(first);
        ClearToBlack();
        // The range of 8 vertices covers both quads, so an identical call serves both passes and
        // the index contents alone decide what appears.
        ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), D3D_OK);
        const std::vector<D3DCOLOR> picture = ReadBackBuffer();
        EXPECT_TRUE(ColourNear(Pixel(picture, drawnX, 32), colour)) << first;
        // The other half must be black, or the earlier indices would still be in effect.
        EXPECT_TRUE(ColourNear(Pixel(picture, emptyX, 32), 0x000000)) << first;
    }
}

// A draw made before a discarding lock keeps the contents it was made with; the next draw reads the
// new ones.
TEST_F(GlBufferPictureTest, DiscardingLockLeavesEarlierDrawsTheirContents)
{
    // Room for a single quad, so the second write lands on the very bytes the first draw reads.
    const Ref<IDirect3DVertexBuffer9> buffer =
        MakeVertexBuffer(1, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
    ClearToBlack();
    WriteQuad(buffer.Get(), 0, PixelQuad(0, 0, 32, 64, 0xFFFF0000), D3DLOCK_DISCARD);
    DrawQuad(buffer.Get(), 0);
    WriteQuad(buffer.Get(), 0, PixelQuad(32, 0, 64, 64, 0xFF0000FF), D3DLOCK_DISCARD);
    DrawQuad(buffer.Get(), 0);
    // There is no clear between the draws, so both quads must show: red from the old contents,
    // blue from the new.
    const std::vector<D3DCOLOR> picture = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(picture, 16, 32), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(picture, 48, 32), 0x0000FF));
}

// Appending under no-overwrite locks, as dynamic geometry is written through a frame.
TEST_F(GlBufferPictureTest, NoOverwriteLocksAppendBesideWhatEarlierDrawsRead)
{
    const Ref<IDirect3DVertexBuffer9> buffer =
        MakeVertexBuffer(3, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
    ClearToBlack();
    WriteQuad(buffer.Get(), 0, PixelQuad(0, 0, 20, 64, 0xFFFF0000), D3DLOCK_DISCARD);
    DrawQuad(buffer.Get(), 0);
    // The no-overwrite flag is the caller's promise to leave alone any bytes that earlier draws
    // read. Writing to the next slot keeps it.
    WriteQuad(buffer.Get(), 1, PixelQuad(20, 0, 40, 64, 0xFF00FF00), D3DLOCK_NOOVERWRITE);
    DrawQuad(buffer.Get(), 1);
    WriteQuad(buffer.Get(), 2, PixelQuad(40, 0, 64, 64, 0xFF0000FF), D3DLOCK_NOOVERWRITE);
    DrawQuad(buffer.Get(), 2);
    const std::vector<D3DCOLOR> picture = ReadBackBuffer();
    // The strips span 0 to 20, 20 to 40 and 40 to 64, and each sample lies well inside its own.
    EXPECT_TRUE(ColourNear(Pixel(picture, 10, 32), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(picture, 30, 32), 0x00FF00));
    EXPECT_TRUE(ColourNear(Pixel(picture, 50, 32), 0x0000FF));
}

}  // namespace
}  // namespace d3d9
