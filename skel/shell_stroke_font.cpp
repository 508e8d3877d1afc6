/*
 * Draws text as line segments without a font texture. The glyph shapes are written as pairs of
 * grid letters and turned into byte lists once, during static initialisation. Layout looks up each
 * character's list and scales its points into vertices held by the text object; printing lays out
 * the string and submits those vertices in one call. The engine instance must exist before layout
 * or printing, because the device record is read through it.
 */
#include "skel/shell_stroke_font.h"

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "skel/shell_immediate_2d.h"

#include <array>

namespace {

// The table covers the codes 33 to 90 without gaps; a shape for a character outside this range
// would index past the array unless the range is widened too.
constexpr int kFirstGlyph = '!';
constexpr int kLastGlyph = 'Z';
constexpr int kSegmentBytes = 4;

// The glyphs are drawn on a grid of three columns and five rows, named by letters from the top left:
//   a b c    (top line, 128)
//   d e f
//   g h i    (middle, 64)
//   j k l
//   m n o    (base line, 0)
// and p, just above n, for dots. Each pair of letters is one segment.
struct GridPoint {
    std::uint8_t x, y;
};
// Indexed by letter minus 'a', so the order must follow the picture above: 'a' is (16, 128) and
// 'p', entry 15, is (64, 16).
constexpr GridPoint kGrid[] = {
    {16, 128}, {64, 128}, {112, 128}, {16, 96},  {64, 96}, {112, 96}, {16, 64}, {64, 64},
    {112, 64}, {16, 32},  {64, 32},   {112, 32}, {16, 0},  {64, 0},   {112, 0}, {64, 16},
};

// The segments are letter pairs with exactly one character between them, and each letter must lie
// between 'a' and 'p'.
struct GlyphShape {
    char character;
    const char* segments;
};

// For example, 'T' is "ac bn": the top bar from (16, 128) to (112, 128), then the stem from (64,
// 128) to (64, 0).
constexpr GlyphShape kShapes[] = {
    {'!', "bk pn"},
    {'"', "ad cf"},
    {'#', "df jl bm co"},
    {'$', "ca ag gi io om bn"},
    {'%', "mc ad lo"},
    {'&', "oa ab bg gm mn ni"},
    {'\'', "be"},
    {'(', "bd dj jn"},
    {')', "bf fl ln"},
    {'*', "ek dl fj gi"},
    {'+', "ek gi"},
    {',', "km"},
    {'-', "gi"},
    {'.', "pn"},
    {'/', "mc"},
    {'0', "ac co om ma mc"},
    {'1', "bn db mo"},
    {'2', "ac ci ig gm mo"},
    {'3', "ac co om gi"},
    {'4', "ag gi co"},
    {'5', "ca ag gi io om"},
    {'6', "ca am mo oi ig"},
    {'7', "ac cn"},
    {'8', "ac co om ma gi"},
    {'9', "ig ga ac co om"},
    {':', "eh kn"},
    {';', "eh km"},
    {'<', "cg go"},
    {'=', "df jl"},
    {'>', "ai im"},
    {'?', "ac ci ih hk pn"},
    {'@', "om ma ac ci ih hk kl"},
    {'A', "mb bo jl"},
    {'B', "ma ab bf fh gh hl ln nm"},
    {'C', "ca am mo"},
    {'D', "ma ab bf fl ln nm"},
    {'E', "ca am mo gh"},
    {'F', "ca am gh"},
    {'G', "ca am mo oi ih"},
    {'H', "am co gi"},
    {'I', "ac bn mo"},
    {'J', "co on nm mj"},
    {'K', "am gc go"},
    {'L', "am mo"},
    {'M', "ma ah hc co"},
    {'N', "ma ao oc"},
    {'O', "ac co om ma"},
    {'P', "ma ac ci ig"},
    {'Q', "ac co om ma ko"},
    {'R', "ma ac ci ig go"},
    {'S', "ca ag gi io om"},
    {'T', "ac bn"},
    {'U', "am mo oc"},
    {'V', "an nc"},
    {'W', "am mh ho oc"},
    {'X', "ao cm"},
    {'Y', "ah ch hn"},
    {'Z', "ac cm mo"},
};

using GlyphTable = std::array<std::vector<std::uint8_t>, kLastGlyph - kFirstGlyph + 1>;

std::vector<std::uint8_t> SegmentsOf(const char* shape)
{
    std::vector<std::uint8_t> bytes;
    // Steps over a pair and its separator, or over the pair alone at the end of the string, so
    // that the pointer never passes the terminator.
    for (const char* p = shape; p[0] && p[1]; p += p[2] ? 3 : 2) {
        const GridPoint from = kGrid[p[0] - 'a'];
        const GridPoint to = kGrid[p[1] - 'a'];
        bytes.insert(bytes.end(), {from.x, from.y, to.x, to.y});
    }
    // Four zeros cannot be mistaken for a segment, because every grid point has an x of at least
    // 16. "be" becomes 64, 128, 64, 96, 0, 0, 0, 0.
    bytes.insert(bytes.end(), kSegmentBytes, 0);
    return bytes;
}

GlyphTable MakeGlyphs()
{
    GlyphTable glyphs;
    for (const GlyphShape& shape : kShapes) {
        glyphs[static_cast<std::size_t>(shape.character - kFirstGlyph)] = SegmentsOf(shape.segments);
    }
    return glyphs;
}

// Filled at program start, so code that runs in another file's static initialisers must not rely
// on it.
const GlyphTable kGlyphs = MakeGlyphs();

bool IsEnd(const std::uint8_t* segment)
{
    return segment[0] == 0 && segment[1] == 0 && segment[2] == 0 && segment[3] == 0;
}

}  // namespace

const std::uint8_t* ShellStrokeGlyph(char character)
{
    // Where char is signed, bytes above 127 would be negative; taken as unsigned they lie above
    // the last glyph and give null.
    int code = static_cast<unsigned char>(character);
    if (code >= 'a' && code <= 'z') {
        code += 'A' - 'a';
    }
    // A space (32) lies just below '!' and ends here, as do the characters after 'Z' that are not
    // lower-case letters.
    if (code < kFirstGlyph || code > kLastGlyph) {
        return nullptr;
    }
    const std::vector<std::uint8_t>& glyph = kGlyphs[static_cast<std::size_t>(code - kFirstGlyph)];
    // The pointer refers to the static table, so the caller must not free it.
    return glyph.empty() ? nullptr : glyph.data();
}

SShellStrokeText* ShellStrokeTextCreate(const ox::Camera* camera, float scaleX, float scaleY, SShellColour colour)
{
    if (!camera) {
        return nullptr;
    }
    // The reciprocal is taken once, so a later change of the camera's near plane does not reach
    // this text object.
    return new SShellStrokeText{scaleX, scaleY, colour, 1.0f / camera->nearPlane, {}};
}

void ShellStrokeTextDestroy(SShellStrokeText* text)
{
    delete text;
}

std::int32_t ShellStrokeTextLayout(SShellStrokeText* text, const char* string, float left, float top)
{
    // Clearing keeps the vector's capacity, so repeated printing seldom allocates.
    text->vertices.clear();
    if (!string) {
        return 0;
    }
    const float z = ox::engineInstance->deviceRecord.zBufferNear;
    const std::uint32_t colour = ShellVertexColour(text->colour);
    const float unitX = text->scaleX / kShellStrokeUnits;
    const float unitY = text->scaleY / kShellStrokeUnits;
    // The position moves on for every byte, whether or not it has a glyph, which is how spaces get
    // their width.
    for (const char* c = string; *c; ++c, left += text->scaleX) {
        const std::uint8_t* segment = ShellStrokeGlyph(*c);
        for (; segment && !IsEnd(segment); segment += kSegmentBytes) {
            for (int end = 0; end < 2; ++end) {
                const float x = left + unitX * static_cast<float>(segment[2 * end]);
                // Glyph y runs upwards and screen y downwards, hence the subtraction. With a scale
                // of 24 and top 20, a unit is 0.125 pixels: the top line falls on 20 and the base
                // line on 20 + 0.125 * 128 = 36.
                const float y = top + unitY * static_cast<float>(kShellStrokeTopLine - segment[2 * end + 1]);
                text->vertices.push_back(ox::Immediate2DVertex{x, y, z, text->reciprocalNear, colour, 0.0f, 0.0f});
            }
        }
    }
    return static_cast<std::int32_t>(text->vertices.size());
}

std::int32_t ShellStrokeTextPrint(SShellStrokeText* text, const char* string, float left, float top)
{
    const std::int32_t count = ShellStrokeTextLayout(text, string, left, top);
    // Null, empty or blank strings leave the device untouched.
    if (count == 0) {
        return 0;
    }
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    // Without this the lines would be drawn with whatever texture was set last.
    device.setRenderState(ox::kEngineStateTextureRaster, nullptr);
    if (!device.immediate2DRenderPrimitive(ox::kPrimitiveLineList, text->vertices.data(), count)) {
        return 0;
    }
    // Each line has two vertices: "T-" gives 6 vertices and returns 3.
    return count / 2;
}
