/*
 * Scenes, shapes, hit areas and texts are built in memory and then judged by what they draw, which
 * points they contain or which bytes they write. Rendering goes to a recorder that TakeDraws
 * empties, so each check sees only the draws since the last one. One nested scene, made by a
 * helper, serves the tests of streaming, compacting and copying, where the bytes written before
 * and after are the main measure of equality. The last test alters a written scene field by field
 * and expects the reader to refuse it.
 */
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/vector.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/font2d_fixture.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox::test {

namespace {

const char kOutlineFont[] = "METRICS3\nOutline\n A\nbegin\nmoveto 0 0\nlineto 1 0\nlineto 1 1\nclosepath\nend\n";

// The same colour at all four corners gives an even fill, so any vertex of the draw can be checked
// for it. The brush is destroyed once the record is added and the path is not, so a caller has
// only the returned shape to look after, and that belongs to the scene.
Object2D* AddFilledSquare(Object2D* scene, const Brush2DRGBA& colour)
{
    Object2D* shape = Scene2DAddShape(scene);
    Brush2D* brush = Brush2DCreate();
    Brush2DSetRGBA(brush, &colour, &colour, &colour, &colour);
    Path2D* square = Path2DCreate();
    Path2DRect(square, 0.0f, 0.0f, 1.0f, 1.0f);
    Shape2DAddRecord(shape, kShape2DFill, square, brush);
    Brush2DDestroy(brush);
    return shape;
}

Bytes WriteScene(const Object2D* scene)
{
    return WriteBytes([&](Stream* stream) { return Scene2DStreamWrite(scene, stream) != nullptr; });
}

Object2D* ReadScene(const Bytes& bytes)
{
    return ReadBytes(bytes, [](Stream* stream) { return Scene2DStreamRead(stream); });
}

// A scene of a nested scene holding two shapes of one shape data, a hit area and a text object.
Object2D* MakeRichScene()
{
    Object2D* scene = Scene2DCreate();
    Object2D* inner = Scene2DAddScene(scene);
    Object2DTranslate(inner, 0.25f, 0.5f);
    Object2D* first = AddFilledSquare(inner, Brush2DRGBA{10, 20, 30, 255});
    Object2D* second = Scene2DAddShape(inner);
    // The new shape comes with shape data of its own, which has to be released before the pointer
    // is overwritten. The count is then raised by hand, because a plain pointer assignment does
    // not count the second user: both shapes now refer to one data with a count of 2.
    Shape2DDataRelease(second->shape);
    second->shape = first->shape;
    ++first->shape->refCount;
    Object2DSetDepth(second, 3);
    Object2D* area = Scene2DAddHitArea(scene);
    Path2DRect(HitArea2DGetPath(area), 0.0f, 0.0f, 2.0f, 1.0f);
    // The font is looked up by name when the text is made, so a test that wants the text drawn
    // must write fonts/outline.met before it calls this function. The two letters then give two
    // draws, which with the two shapes makes four for the whole scene.
    Text2DSetHeight(Scene2DAddText(scene, "AA", "outline"), 0.1f);
    const Brush2DColour half{0.5f, 0.5f, 0.5f, 1.0f};
    Object2DSetColourMultiplier(inner, &half);
    return scene;
}

// Applies the draw's matrix to one of its vertices. Comparing the results rather than the raw
// vertices allows a placement to sit in the matrix in one recording and in the vertices in
// another.
Vector3 Landing(const RecordedDraw& draw, const Immediate3DVertex& vertex)
{
    const Vector3 in{vertex.x, vertex.y, vertex.z};
    Vector3 out;
    Vector3TransformPoint(&out, &in, &draw.matrix);
    return out;
}

// Each draw's vertices where they land and in their colours, draw by draw.
void ExpectSameDraws(const std::vector<RecordedDraw>& drawn, const std::vector<RecordedDraw>& expected)
{
    // The counts are asserted before the loops index both lists side by side. A failed assertion
    // leaves only this function, and the calling test goes on.
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t d = 0; d < drawn.size(); ++d) {
        ASSERT_EQ(drawn[d].vertices.size(), expected[d].vertices.size()) << d;
        for (std::size_t v = 0; v < drawn[d].vertices.size(); ++v) {
            const Vector3 at = Landing(drawn[d], drawn[d].vertices[v]);
            const Vector3 want = Landing(expected[d], expected[d].vertices[v]);
            EXPECT_FLOAT_EQ(at.x, want.x) << d << " " << v;
            EXPECT_FLOAT_EQ(at.y, want.y) << d << " " << v;
            EXPECT_EQ(drawn[d].vertices[v].colour, expected[d].vertices[v].colour) << d << " " << v;
        }
    }
}

}  // namespace

TEST_F(Font2DTest, ScenesDrawChildrenByDepthAndResortAfterAChange)
{
    Object2D* scene = Scene2DCreate();
    Object2D* red = AddFilledSquare(scene, Brush2DRGBA{255, 0, 0, 255});
    Object2D* blue = AddFilledSquare(scene, Brush2DRGBA{0, 0, 255, 255});
    Object2DSetDepth(red, 5);
    Object2DSetDepth(blue, 3);
    Object2DRender(scene);
    std::vector<RecordedDraw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 2u);
    // Colours are packed with alpha in the top byte and red in the lowest, so 0xFF0000FF is opaque
    // red and 0xFFFF0000 opaque blue. Red at depth 5 comes before blue at depth 3: the greater
    // depth is drawn first.
    EXPECT_EQ(draws[0].vertices[0].colour, 0xFF0000FFu);
    EXPECT_EQ(draws[1].vertices[0].colour, 0xFFFF0000u);
    Object2DSetDepth(blue, 9);
    // The sorted order from the first render is out of date once a depth has changed, so the scene
    // is marked for sorting again. Blue at depth 9 then goes before red at 5.
    Scene2DSetUnsorted(scene);
    Object2DRender(scene);
    draws = TakeDraws();
    EXPECT_EQ(draws[0].vertices[0].colour, 0xFFFF0000u);
    // Hiding the scene hides its children with it, though their own flags are untouched.
    Object2DSetVisible(scene, 0);
    Object2DRender(scene);
    EXPECT_TRUE(TakeDraws().empty());
    Object2DDestroy(scene);
}

TEST_F(Font2DTest, ChildrenInheritColourButTextKeepsItsOwn)
{
    WriteText("fonts/outline.met", kOutlineFont);
    Object2D* scene = Scene2DCreate();
    AddFilledSquare(scene, Brush2DRGBA{255, 255, 255, 255});
    Object2D* text = Text2DCreate("A", "outline");
    // A text without its font would draw nothing, and the two draws expected below would be one.
    ASSERT_EQ(text->flags & kObject2DFontMissing, 0u);
    Scene2DAddChild(scene, text);
    const Brush2DColour half{0.5f, 0.5f, 0.5f, 0.5f};
    const Brush2DColour fifth{0.2f, 0.2f, 0.2f, 0.2f};
    Object2DSetColourMultiplier(scene, &half);
    Object2DSetColourOffset(scene, &fifth);
    Object2DRender(scene);
    const std::vector<RecordedDraw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 2u);
    const std::uint32_t shaded = draws[0].vertices[0].colour;
    // 255 x 0.5 + 0.2 x 255 in every channel.
    EXPECT_NEAR(static_cast<int>(Red(shaded)), 179, 1);
    EXPECT_NEAR(static_cast<int>(Alpha(shaded)), 179, 1);
    // The text is still opaque white although its parent halves and offsets every channel.
    EXPECT_EQ(draws[1].vertices[0].colour, 0xFFFFFFFFu);
    Object2DDestroy(scene);
}

TEST_F(Font2DTest, TypedAddsAppendChildrenOfTheirKindThatTheKindTestsTellApart)
{
    WriteText("fonts/outline.met", kOutlineFont);
    Object2D* scene = Scene2DCreate();
    struct Row {
        std::int32_t kind;
        Object2D* child;
    };
    // The elements of a braced list are evaluated from left to right, so the children are added in
    // the order of the rows and row i can be compared with child i.
    const Row rows[] = {
        {kObject2DScene, Scene2DAddScene(scene)},
        {kObject2DShape, Scene2DAddShape(scene)},
        {kObject2DHitArea, Scene2DAddHitArea(scene)},
        {kObject2DText, Scene2DAddText(scene, "AB", "outline")},
    };
    ASSERT_EQ(Object2DGetChildCount(scene), 4);
    for (std::int32_t i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(Object2DGetChild(scene, i), row.child) << i;
        EXPECT_EQ(Object2DGetKind(row.child), row.kind) << i;
        // Each kind test is asked about all four children, so one that answers yes to a wrong kind
        // fails as well as one that misses its own.
        EXPECT_EQ(Object2DIsScene(row.child), row.kind == kObject2DScene ? 1 : 0) << i;
        EXPECT_EQ(Object2DIsShape(row.child), row.kind == kObject2DShape ? 1 : 0) << i;
        EXPECT_EQ(Object2DIsHitArea(row.child), row.kind == kObject2DHitArea ? 1 : 0) << i;
        EXPECT_EQ(Object2DIsText(row.child), row.kind == kObject2DText ? 1 : 0) << i;
    }
    EXPECT_EQ(Object2DIsScene(nullptr), 0);
    Object2D* text = rows[3].child;
    EXPECT_STREQ(Text2DGetText(text), "AB");
    ASSERT_NE(Text2DGetFont(text), nullptr);
    // Creating the text put its font in the cache under the name given, and both calls return the
    // same font.
    EXPECT_EQ(Text2DGetFont(text), Font2DCacheFind("outline"));

    // Only scenes take children, and Scene2DDestroy takes only scenes.
    EXPECT_EQ(Scene2DAddShape(rows[1].child), nullptr);
    EXPECT_EQ(Scene2DAddText(text, "C", "outline"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    // The refused destroy must leave the shape in place, which the child count after it confirms.
    EXPECT_EQ(Scene2DDestroy(rows[1].child), 0);
    EXPECT_EQ(Object2DGetChildCount(scene), 4);
    EXPECT_EQ(Scene2DDestroy(scene), 1);
}

TEST_F(Font2DTest, TextWithoutAFontDrawsNothing)
{
    // A name that cannot be found sets the flag and leaves an error, which is taken before the
    // second text is made. A null name sets the same flag, and both texts can still be rendered
    // without a font.
    Object2D* missing = Text2DCreate("A", "nowhere");
    EXPECT_NE(missing->flags & kObject2DFontMissing, 0u);
    EXPECT_NE(TakeError().code, kErrorNone);
    EXPECT_EQ(Text2DGetFont(missing), nullptr);
    Object2D* unnamed = Text2DCreate("A", nullptr);
    EXPECT_NE(unnamed->flags & kObject2DFontMissing, 0u);
    EXPECT_EQ(Text2DGetFont(unnamed), nullptr);
    Object2DRender(missing);
    Object2DRender(unnamed);
    EXPECT_TRUE(TakeDraws().empty());
    Object2DDestroy(missing);
    Object2DDestroy(unnamed);
}

TEST_F(Font2DTest, HitTestsGoThroughTheParentsPlacement)
{
    Object2D* scene = Scene2DCreate();
    Object2DTranslate(scene, 5.0f, 1.0f);
    Object2DRotate(scene, 90.0f);
    Object2DScale(scene, 2.0f, 2.0f);
    Object2D* area = Scene2DAddHitArea(scene);
    Path2DRect(HitArea2DGetPath(area), 0.0f, 0.0f, 1.0f, 0.5f);
    // Nothing is rendered in this test, so the matrices are brought up to date here, before the
    // hit tests use them.
    Scene2DUpdateMatrices(scene);
    // Local (0.5, 0.25) scales to (1, 0.5), turns to (-0.5, 1) and moves to (4.5, 2).
    EXPECT_EQ(HitArea2DContainsPoint(area, 4.5f, 2.0f), 1);
    // Taken back through the placement, (5.5, 2) becomes (0.5, -0.25), below the rectangle, and
    // (4.5, 3.5) becomes (1.25, 0.25), past its right edge at 1.
    EXPECT_EQ(HitArea2DContainsPoint(area, 5.5f, 2.0f), 0);
    EXPECT_EQ(HitArea2DContainsPoint(area, 4.5f, 3.5f), 0);
    // A hidden area contains no point, not even the one that hit before.
    Object2DSetVisible(area, 0);
    EXPECT_EQ(HitArea2DContainsPoint(area, 4.5f, 2.0f), 0);
    Object2DDestroy(scene);
}

TEST_F(Font2DTest, NestedScenesRewriteByteIdenticallyAndShareShapes)
{
    WriteText("fonts/outline.met", kOutlineFont);
    Object2D* scene = MakeRichScene();
    const Bytes bytes = WriteScene(scene);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.size(), Scene2DStreamGetSize(scene));
    Object2D* read = ReadScene(bytes);
    ASSERT_NE(read, nullptr);
    // Equal bytes alone would not show how the objects are linked in memory, so the sharing, the
    // depth, the text and its font are checked separately below.
    EXPECT_EQ(WriteScene(read), bytes);
    Object2D* inner = Object2DGetChild(read, 0);
    ASSERT_EQ(Object2DGetChildCount(inner), 2);
    // The shape data is written once in a table and the shapes refer to it by index, so after
    // reading both must point to one data, counted twice, and not to two equal copies.
    EXPECT_EQ(Object2DGetChild(inner, 0)->shape, Object2DGetChild(inner, 1)->shape);
    EXPECT_EQ(Object2DGetChild(inner, 0)->shape->refCount, 2);
    EXPECT_EQ(Object2DGetDepth(Object2DGetChild(inner, 1)), 3);
    EXPECT_STREQ(Text2DGetText(Object2DGetChild(read, 2)), "AA");
    // The flag is clear only if the reader found the font again by its name; the draws below
    // depend on it.
    EXPECT_EQ(Object2DGetChild(read, 2)->flags & kObject2DFontMissing, 0u);
    Object2DRender(read);
    // Two shapes and the two letters of the text.
    EXPECT_EQ(TakeDraws().size(), 2u + 2u);
    Object2DDestroy(read);
    Object2DDestroy(scene);
}

TEST_F(Font2DTest, CompactedScenesHoldTheirChildrenInlineAndBehaveAsBefore)
{
    WriteText("fonts/outline.met", kOutlineFont);
    Object2D* scene = MakeRichScene();
    // The bytes and draws taken before compacting are the reference for everything that follows.
    const Bytes bytes = WriteScene(scene);
    Object2DRender(scene);
    const std::vector<RecordedDraw> drawn = TakeDraws();
    ASSERT_EQ(drawn.size(), 4u);
    ASSERT_EQ(Scene2DCompact(scene), scene);
    // The inner scene is fetched only after compacting, since its record now lies in the parent's
    // block and a pointer taken earlier would not refer to it.
    Object2D* inner = Object2DGetChild(scene, 0);
    EXPECT_EQ(scene->flags & kObject2DSeparateChildren, 0u);
    EXPECT_EQ(inner->flags & kObject2DSeparateChildren, 0u);
    // The children lie side by side in their scene's block, and only the scene destroys them.
    EXPECT_EQ(Object2DGetChild(inner, 1), Object2DGetChild(inner, 0) + 1);
    EXPECT_EQ(Object2DDestroy(inner), 0);
    EXPECT_EQ(WriteScene(scene), bytes);
    Object2DRender(scene);
    // Positions are compared after each draw's matrix is applied, and colours as they are.
    ExpectSameDraws(TakeDraws(), drawn);
    Object2D* area = Object2DGetChild(scene, 1);
    // The area is 2 wide and 1 high at the scene's origin, so 1.5 across is inside and 2.5
    // outside.
    EXPECT_EQ(HitArea2DContainsPoint(area, 1.5f, 0.5f), 1);
    EXPECT_EQ(HitArea2DContainsPoint(area, 2.5f, 0.5f), 0);

    // A child added to a compacted scene is a record of its own; expanding gives every child one.
    EXPECT_EQ(AddFilledSquare(inner, Brush2DRGBA{1, 2, 3, 255})->flags & kObject2DInline, 0u);
    // The added square changes the stream, so new reference bytes are taken for the expanding and
    // compacting below.
    const Bytes grown = WriteScene(scene);
    ASSERT_EQ(Scene2DExpand(scene), scene);
    // Expanding gives the children new records, so the inner scene has to be fetched again.
    inner = Object2DGetChild(scene, 0);
    for (const Object2D* parent : {static_cast<const Object2D*>(scene), static_cast<const Object2D*>(inner)}) {
        EXPECT_NE(parent->flags & kObject2DSeparateChildren, 0u);
        for (std::int32_t i = 0; i < Object2DGetChildCount(parent); ++i) {
            EXPECT_EQ(Object2DGetChild(parent, i)->flags & kObject2DInline, 0u) << i;
        }
    }
    EXPECT_EQ(WriteScene(scene), grown);
    Object2DRender(scene);
    // The square added to the inner scene brings one more draw than before, five in all.
    EXPECT_EQ(TakeDraws().size(), drawn.size() + 1);
    // Compacting a scene that holds children both ways takes them all into one block.
    Object2D* again = Scene2DCompact(Scene2DExpand(scene));
    ASSERT_EQ(again, scene);
    // Child 1 is the hit area, and only a scene can be compacted.
    EXPECT_EQ(Scene2DCompact(Object2DGetChild(scene, 1)), nullptr);
    EXPECT_EQ(WriteScene(scene), grown);
    Object2DDestroy(scene);
}

TEST_F(Font2DTest, CopiesWriteAsTheOriginalAndShareShapes)
{
    WriteText("fonts/outline.met", kOutlineFont);
    Object2D* scene = MakeRichScene();
    // The copy goes into an object that already exists and is of another kind: the text and its
    // contents give way, and what was a text object becomes a scene.
    Object2D* copy = Object2DCopy(Text2DCreate("old", nullptr), scene);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(WriteScene(copy), WriteScene(scene));
    Object2D* shape = Object2DGetChild(Object2DGetChild(scene, 0), 0);
    EXPECT_EQ(Object2DGetChild(Object2DGetChild(copy, 0), 0)->shape, shape->shape);
    // Two shapes in the original and two in the copy refer to the same data, which makes four.
    // Destroying the original takes its two references away and leaves the copy with 2.
    EXPECT_EQ(shape->shape->refCount, 4);
    // Hit paths are not shared as shape data is: the copy has a path of its own, so it does not
    // depend on the original's.
    EXPECT_NE(Object2DGetChild(copy, 1)->hitPath, Object2DGetChild(scene, 1)->hitPath);
    Object2DDestroy(scene);
    EXPECT_EQ(Object2DGetChild(Object2DGetChild(copy, 0), 0)->shape->refCount, 2);
    // The original is gone by now, so the copy has to draw from what it holds itself.
    Object2DRender(copy);
    EXPECT_EQ(TakeDraws().size(), 4u);
    Object2DDestroy(copy);
}

TEST_F(Font2DTest, StandaloneObjectsRoundTrip)
{
    // This test writes no outline.met. The round trip compares only written bytes, so the text
    // needs its font name here and not the font.
    Object2D* scene = MakeRichScene();
    Object2D* shape = Object2DGetChild(Object2DGetChild(scene, 0), 0);
    Object2D* area = Object2DGetChild(scene, 1);
    Object2D* text = Object2DGetChild(scene, 2);
    // Each kind has its own pair of stream functions, and pairing them with an object lets one
    // loop test all three.
    const struct {
        Object2D* object;
        const Object2D* (*write)(const Object2D*, Stream*);
        Object2D* (*read)(Stream*);
    } cases[] = {{shape, &Shape2DStreamWrite, &Shape2DStreamRead},
                 {area, &HitArea2DStreamWrite, &HitArea2DStreamRead},
                 {text, &Text2DStreamWrite, &Text2DStreamRead}};
    for (const auto& kind : cases) {
        const Bytes bytes = WriteBytes([&](Stream* stream) { return kind.write(kind.object, stream) != nullptr; });
        ASSERT_FALSE(bytes.empty()) << kind.object->kind;
        Object2D* read = ReadBytes(bytes, [&](Stream* stream) { return kind.read(stream); });
        ASSERT_NE(read, nullptr) << kind.object->kind;
        EXPECT_EQ(WriteBytes([&](Stream* stream) { return kind.write(read, stream) != nullptr; }), bytes);
        // Only the object read back is destroyed in the loop; the one written still belongs to the
        // scene, which is destroyed after it.
        Object2DDestroy(read);
    }
    Object2DDestroy(scene);
}

TEST_F(Font2DTest, SceneChunksThatLieAreRefused)
{
    Object2D* scene = Scene2DCreate();
    Object2D* shape = AddFilledSquare(scene, Brush2DRGBA{1, 2, 3, 4});
    Object2D* text = Text2DCreate("AB", "outline");
    Scene2DAddChild(scene, text);
    const Bytes good = WriteScene(scene);
    Object2DDestroy(scene);
    (void)shape;
    const std::size_t base = kChunkHeaderSize;
    // An object begins with 44 bytes of base data and a matrix chunk, whose header is followed by
    // 64 bytes. The scene's own body starts after these, with the child count and then the table
    // count, four bytes each.
    const std::size_t body = base + 44 + kChunkHeaderSize + 64;  // after the outer scene's matrix chunk
    // The first child: its base after the table's one block.
    std::size_t child = body + 8;
    // Size in bytes of the one shape data in the table, 288 in all. It starts at body + 8, and its
    // record count and first record mark, at body + 12 and body + 16, are altered below.
    const std::uint32_t block = 8 + 8 + 12 + 16 + 24 * 5 + 12 + 112;
    child += block;
    // The shape's index into the table follows its base and matrix chunk. The index takes four
    // bytes, and the text object comes right after it.
    const std::size_t shapeIndex = child + 44 + kChunkHeaderSize + 64;
    const std::size_t textBody = shapeIndex + 4 + 44 + kChunkHeaderSize + 64;
    // The offsets hold only for this scene: the font-name length lies 8 + 3 bytes into the text's
    // body because "AB" and its terminator take three bytes. The matrix value 0x7F800000 is
    // infinity as a 32-bit float, placed after the matrix chunk's two headers.
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"a kind of 0", base + 4, 0},
        {"a kind of 5", child + 4, 5},
        {"a negative child count", body, 0xFFFFFFFF},
        {"more children than the chunk holds", body, 100000},
        {"a negative table count", body + 4, 0xFFFFFFFF},
        {"more table entries than the chunk holds", body + 4, 0x10000000},
        {"a negative record count", body + 12, 0xFFFFFFFF},
        {"a record neither present nor empty", body + 16, 3},
        {"a shape index past the table", shapeIndex, 1},
        {"a negative shape index", shapeIndex, 0xFFFFFFFF},
        {"a text length of -1", textBody, 0xFFFFFFFF},
        {"a text longer than the chunk", textBody, 0x7FFFFFFF},
        {"a negative font-name length", textBody + 8 + 3, 0xFFFFFFFF},
        {"a font name longer than the chunk", textBody + 8 + 3, 0x7FFFFFF0},
        {"a matrix row that is not finite", child + 44 + 2 * kChunkHeaderSize, 0x7F800000},
    };
    for (const auto& broken : cases) {
        // Working on a copy keeps the cases apart, so a refusal can come only from the field
        // altered in this turn.
        Bytes bytes = good;
        std::memcpy(&bytes[broken.at], &broken.value, 4);
        EXPECT_EQ(ReadScene(bytes), nullptr) << broken.what;
        EXPECT_NE(TakeError().code, kErrorNone) << broken.what;
    }
    // A child's matrix chunk claiming none of its struct's bytes, with bytes after the scene for the
    // reader to run on into: refused rather than read out of step.
    Bytes shortMatrix = good;
    const std::uint32_t none = 0;
    // The size field is the second word of a chunk header, hence the 4 after the child's 44 base
    // bytes.
    std::memcpy(&shortMatrix[child + 44 + 4], &none, 4);
    shortMatrix.insert(shortMatrix.end(), 256, 0);
    EXPECT_EQ(ReadScene(shortMatrix), nullptr);
    EXPECT_NE(TakeError().code, kErrorNone);
    // A scene where a standalone shape belongs has no shape table to refer to.
    Bytes shapeAsScene = good;
    const std::uint32_t shapeChunk = 0x1A4;
    // Only the id of the outermost chunk is changed; all that follows is still a scene.
    std::memcpy(&shapeAsScene[0], &shapeChunk, 4);
    EXPECT_EQ(ReadBytes(shapeAsScene, [](Stream* stream) { return Shape2DStreamRead(stream); }), nullptr);
    // Scenes nested past the cap are refused rather than followed down the stack.
    Object2D* deep = Scene2DCreate();
    Object2D* at = deep;
    // Each turn goes one level down, as at moves to the scene just added. With the outermost scene
    // the chain is three longer than the cap, so it is too deep whether or not the outermost one
    // is counted.
    for (int level = 0; level < kScene2DDeepestNesting + 2; ++level) {
        at = Scene2DAddScene(at);
    }
    const Bytes nested = WriteScene(deep);
    EXPECT_EQ(ReadScene(nested), nullptr);
    Object2DDestroy(deep);
}

}  // namespace ox::test
