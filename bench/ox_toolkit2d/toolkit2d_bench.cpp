// A 64-character line drawn with a bitmap 2D font against the raster charset's buffered print of the
// same text, and an oval stroked at the menus' flatness of 0.1 pixel, on the null video back end. The
// menu's shapes, read from the staged "data/ui/fullmenu.anm", flattened and triangulated as a shape's
// fill is, against plain subdivision of each curve into as many equal steps as the same flatness
// needs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/null_engine_2d.h"
#include "engine/core/camera.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/core/stream.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkits/charset.h"

namespace {

// Times text, strokes and curve flattening on one shared engine. TheScene builds the engine, font,
// brush and charset on first use, and TheMenuPaths adds the paths read from the menu animation,
// which both menu benchmarks walk. Those two report the number of points they produce as a
// counter, so speed can be weighed against point count. Flattening through the toolkit depends on
// its global flatness, which a benchmark sets before its loop and puts back afterwards. The plain
// subdivision takes the flatness straight from the constant and triangulates nothing.
constexpr char kLine[] = "The quick brown fox jumps over the lazy dog while 0123456789 tic";
static_assert(sizeof(kLine) == 65, "a line of 64 characters");

// The engine on the null back end with a camera in update, the toolkit open on it, a font of one
// glyph a printable character on one texture, and a charset.
struct Scene {
    // Declared first, so the engine is up before the constructor body creates anything on it, and
    // goes down only after the destructor body has released everything.
    bench::SNullEngine2D engine{640, 480};
    ox::Camera* camera = engine.camera;
    ox::Font2D* font = nullptr;
    ox::Brush2D* brush = nullptr;
    ox::Charset* charset = nullptr;
    ox::Texture* texture = nullptr;

    Scene()
    {
        texture = ox::TextureCreate(ox::RasterCreate(256, 256, 0, ox::kRasterTypeTexture));
        font = ox::Font2DCreate();
        font->kind = ox::kFont2DBitmap;
        font->draw = &ox::Font2DDrawBitmap;
        font->height = 16.0f;
        ox::TextureSlotHold(&font->textures[0], texture);
        // Codes 32 to 126 give 95 glyphs in cells of a grid 16 wide and 8 high. 'A' is 65, so
        // column 1 and row 4 put its corner at u = 0.0625, v = 0.5.
        for (std::uint32_t code = 32; code < 127; ++code) {
            ox::Font2DGlyph* glyph = ox::Font2DAddGlyph(font);
            const float u = static_cast<float>(code % 16) / 16.0f;
            const float v = static_cast<float>(code / 16) / 8.0f;
            *glyph = ox::Font2DGlyph{0.5f, texture, u, v, u + 0.03f, v + 0.06f, nullptr, 0};
            // The glyph just added is the last one, hence the count less one.
            font->index[code] = static_cast<std::int16_t>(font->glyphCount - 1);
        }
        brush = ox::Brush2DCreate();
        const ox::ColorRGBA white{255, 255, 255, 255};
        const ox::ColorRGBA clear{0, 0, 0, 0};
        ox::CharsetBufferOpen();
        charset = ox::CharsetCreate(&white, &clear);
        // The camera stays in update until the destructor, so the benchmarks draw without a begin
        // and end of their own.
        ox::CameraBeginUpdate(camera);
    }

    ~Scene()
    {
        // The update is ended before anything drawn in it is destroyed, and the texture goes last
        // because the font's glyphs point to it.
        ox::CameraEndUpdate(camera);
        ox::CharsetDestroy(charset);
        ox::CharsetBufferClose();
        ox::Brush2DDestroy(brush);
        ox::Font2DDestroy(font);
        ox::TextureDestroy(texture);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void Font2DShowLine(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        // Set afresh on each pass because the call receives a writable array; every line then
        // starts from the same place.
        float position[2] = {0.05f, 0.5f};
        ox::Font2DShow(scene.font, kLine, 0.03f, position, scene.brush);
        benchmark::DoNotOptimize(position[0]);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

void CharsetPrintBufferedLine(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        ox::CharsetPrintBuffered(scene.charset, kLine, 20, 240, 1);
        // Flushing inside the loop charges the buffered text's drawing to the print that queued
        // it, and keeps the buffer from filling up over the iterations.
        ox::CharsetBufferFlush();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

void Path2DStrokeOval(benchmark::State& state)
{
    Scene& scene = TheScene();
    // The flatness belongs to the whole toolkit, not to the path, so it is restored below for
    // whatever runs next.
    ox::Toolkit2DSetFlatness(0.1f);
    ox::Path2D* oval = ox::Path2DCreate();
    ox::Path2DOval(oval, 0.2f, 0.2f, 0.6f, 0.4f);
    for (auto _ : state) {
        ox::Path2DStroke(oval, scene.brush);
    }
    ox::Path2DDestroy(oval);
    ox::Toolkit2DSetFlatness(ox::kToolkit2DDefaultFlatness);
}

// The menus' flatness, in design pixels.
constexpr float kMenuFlatness = 0.1f;

// Every distinct path the menu's shapes fill, from the scene chunk of the staged menu animation: its
// labels are stepped over to reach the scene's length word and chunk.
class MenuPaths {
public:
    // Finds the scene by stepping a byte offset through the file. A file that cannot be opened
    // gives no bytes, every word then reads as zero, and the object ends up with no paths, which
    // the benchmarks report as an error.
    MenuPaths()
    {
        std::ifstream file(std::string(SKARNHOLM_STAGE_DIR) + "/data/ui/fullmenu.anm", std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        std::size_t at = 12 + 4 + 16;
        std::int32_t labels = Word(bytes, &at);
        for (std::int32_t i = 0; i < labels && at < bytes.size(); ++i) {
            // Word moves the offset past the length before the sum is added, since C++17 evaluates
            // the right side of += first. A label of length 5 thus advances it by 4 + 5 + 8 = 17
            // bytes. A negative length counts as zero, so the offset can only grow.
            at += static_cast<std::size_t>(std::max(Word(bytes, &at), 0)) + 8;
        }
        const std::int32_t length = Word(bytes, &at);
        // Also catches an offset that already lies past the end, before a pointer is formed from
        // it.
        if (length <= 0 || at + static_cast<std::size_t>(length) > bytes.size()) {
            return;
        }
        // The stream structure wants a writable pointer, but the stream is opened for reading
        // only. The bytes are local to this constructor, so the stream is closed before they go.
        ox::StreamMemory memory{const_cast<std::uint8_t*>(bytes.data() + at), static_cast<std::uint32_t>(length)};
        ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
        m_scene = ox::Scene2DStreamRead(stream);
        ox::StreamClose(stream, nullptr);
        if (m_scene != nullptr) {
            Collect(m_scene);
        }
    }
    ~MenuPaths() { ox::Object2DDestroy(m_scene); }

    // The paths are borrowed from the scene and stay valid only as long as this object does.
    const std::vector<const ox::Path2D*>& Paths() const { return m_paths; }

private:
    // Reads four bytes in the machine's own byte order; memcpy copes with any alignment. Past the
    // end it yields zero yet still advances, so callers must check the offset against the size.
    static std::int32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t* at)
    {
        std::int32_t word = 0;
        if (*at + 4 <= bytes.size()) {
            std::memcpy(&word, bytes.data() + *at, 4);
        }
        *at += 4;
        return word;
    }

    // Descends into nested scenes depth first. Several objects may share one shape's data, so data
    // already seen is skipped and its paths are taken once.
    void Collect(const ox::Object2D* object)
    {
        for (std::int32_t i = 0; i < object->scene.count; ++i) {
            const ox::Object2D* child = object->scene.children[i];
            if (child->kind == ox::kObject2DScene) {
                Collect(child);
            } else if (child->kind == ox::kObject2DShape &&
                       std::find(m_data.begin(), m_data.end(), child->shape) == m_data.end()) {
                m_data.push_back(child->shape);
                for (std::int32_t r = 0; r < child->shape->count; ++r) {
                    if (child->shape->records[r].path != nullptr) {
                        m_paths.push_back(child->shape->records[r].path);
                    }
                }
            }
        }
    }

    ox::Object2D* m_scene = nullptr;
    std::vector<const ox::Shape2DData*> m_data;
    std::vector<const ox::Path2D*> m_paths;
};

const MenuPaths& TheMenuPaths()
{
    // Brings the engine and toolkit up before the menu scene is read. It also fixes the teardown:
    // statics are destroyed in reverse order of construction, so the paths go before the engine
    // they were made on.
    TheScene();
    static MenuPaths paths;
    return paths;
}

// The toolkit's way: each closed subpath flattened by adaptive halving at the flatness, then its outline
// (without a closing duplicate) triangulated.
void Path2DFlattenAndFillMenuShapes(benchmark::State& state)
{
    const MenuPaths& menu = TheMenuPaths();
    if (menu.Paths().empty()) {
        state.SkipWithError("the staged menu animation holds no shapes");
        return;
    }
    ox::Toolkit2DSetFlatness(kMenuFlatness);
    ox::Path2D* flat = ox::Path2DCreate();
    std::vector<std::uint16_t> triangles;
    std::int64_t points = 0;
    for (auto _ : state) {
        // Restarted on each pass, so the counter holds the points of one pass, not a total over
        // the iterations.
        points = 0;
        for (const ox::Path2D* path : menu.Paths()) {
            for (const ox::Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
                if (subpath->closed == 0) {
                    continue;
                }
                // One path is emptied and refilled for every subpath, so its storage need not be
                // created anew each time.
                ox::Path2DFlatten(ox::Path2DEmpty(flat), subpath);
                std::int32_t n = flat->count;
                const ox::Path2DPoint* p = flat->points;
                // An outline that returns to its exact starting point repeats it at the end. A
                // square flattened to 5 points counts as 4.
                if (n > 1 && p[0].x == p[n - 1].x && p[0].y == p[n - 1].y) {
                    --n;
                }
                points += n;
                if (n >= 3) {
                    // A simple polygon of n points splits into n - 2 triangles of three indices
                    // each, so a square needs 6. The vector keeps its capacity when it shrinks.
                    triangles.resize(3 * static_cast<std::size_t>(n - 2));
                    benchmark::DoNotOptimize(ox::Path2DTriangulate(p, n, triangles.data()));
                }
            }
        }
    }
    ox::Path2DDestroy(flat);
    ox::Toolkit2DSetFlatness(ox::kToolkit2DDefaultFlatness);
    state.counters["points"] = static_cast<double>(points);
}

// The plain way: every curve of the same subpaths cut into n equal parameter steps, n from the bound on
// a cubic's second derivative (chord error at most |B''| / (8 n^2)), each point evaluated directly.
void PlainSubdivisionOfMenuCurves(benchmark::State& state)
{
    const MenuPaths& menu = TheMenuPaths();
    if (menu.Paths().empty()) {
        state.SkipWithError("the staged menu animation holds no shapes");
        return;
    }
    std::vector<float> out;
    std::int64_t points = 0;
    for (auto _ : state) {
        out.clear();
        for (const ox::Path2D* path : menu.Paths()) {
            for (const ox::Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
                if (subpath->closed == 0) {
                    continue;
                }
                const ox::Path2DPoint* p = subpath->points;
                for (std::int32_t i = 0; i < subpath->count; ++i) {
                    // A curve uses the point before it as its start and needs two more points
                    // after its own. Anything else, including the first point, is copied as it
                    // stands.
                    if (p[i].type != ox::kPath2DCurve || i == 0 || i + 2 >= subpath->count) {
                        out.push_back(p[i].x);
                        out.push_back(p[i].y);
                        continue;
                    }
                    const float x0 = p[i - 1].x, y0 = p[i - 1].y, x1 = p[i].x, y1 = p[i].y;
                    const float x2 = p[i + 1].x, y2 = p[i + 1].y, x3 = p[i + 2].x, y3 = p[i + 2].y;
                    // A cubic's second derivative runs linearly from 6 times the first of these
                    // differences to 6 times the second, so its greatest length is at one of the
                    // ends.
                    const float d1 = std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2);
                    const float d2 = std::hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3);
                    const float bound = 6.0f * std::max(d1, d2);
                    // With d1 = 30 and d2 = 10 the bound is 180; 180 / 0.8 = 225, whose root gives
                    // 15 steps. A straight curve with evenly spaced controls has a bound of zero
                    // and still needs one step to reach its end.
                    const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(bound / (8.0f * kMenuFlatness)))));
                    // Starts at 1 because the curve's start was already put out as the preceding
                    // point. At k = n, t is exactly 1 and the end point comes out unchanged.
                    for (int k = 1; k <= n; ++k) {
                        const float t = static_cast<float>(k) / static_cast<float>(n);
                        const float u = 1.0f - t;
                        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                        out.push_back(a * x0 + b * x1 + c * x2 + d * x3);
                        out.push_back(a * y0 + b * y1 + c * y2 + d * y3);
                    }
                    // Together with the loop's own increment this passes both controls and the end
                    // point.
                    i += 2;
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
        points = static_cast<std::int64_t>(out.size() / 2);
    }
    state.counters["points"] = static_cast<double>(points);
}

BENCHMARK(Font2DShowLine);
BENCHMARK(CharsetPrintBufferedLine);
BENCHMARK(Path2DStrokeOval);
BENCHMARK(Path2DFlattenAndFillMenuShapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainSubdivisionOfMenuCurves)->Unit(benchmark::kMicrosecond);

}  // namespace
