// Feeds arbitrary bytes, as a memory stream, to one of the 2D toolkit's chunk readers: the first
// byte picks the font (0x199), path (0x1A1), brush (0x1A2), shape (0x1A4), scene (0x1A5), hit area
// (0x1A6) or text (0x1A7) reader. What a reader makes is drawn, written back and destroyed.

#include <cstddef>
#include <cstdint>

#include "engine/core/memory.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/fuzz/toolkit2d_fuzz_open.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"

namespace {

// Opens a growing memory stream, lets the writer fill it and discards the result. Closing the
// stream passes the buffer back through the same StreamMemory, so the buffer is freed only after
// that, and only if there is one.
template <typename Writer> void WriteBack(Writer writer)
{
    ox::StreamMemory memory{nullptr, 0};
    if (ox::Stream* out = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory)) {
        writer(out);
        ox::StreamClose(out, &memory);
        if (memory.buffer != nullptr) {
            ox::MemoryFree(memory.buffer);
        }
    }
}

// The font is drawn before it is written back. The lambda may capture by reference because
// WriteBack calls it before it returns.
void ReadFont(ox::Stream* stream)
{
    if (ox::Font2D* font = ox::Font2DStreamRead(stream)) {
        ox::Brush2D* brush = ox::Brush2DCreate();
        float position[2] = {0.0f, 0.0f};
        ox::Font2DShow(font, "fuzz \xC3\xA9", 0.1f, position, brush);
        ox::Brush2DDestroy(brush);
        WriteBack([&](ox::Stream* out) { ox::Font2DStreamWrite(font, out); });
        ox::Font2DDestroy(font);
    }
}

// Strokes, fills and point-tests the path whatever its shape, then writes it back.
void ReadPath(ox::Stream* stream)
{
    if (ox::Path2D* path = ox::Path2DStreamRead(stream)) {
        ox::Brush2D* brush = ox::Brush2DCreate();
        ox::Path2DStroke(path, brush);
        ox::Path2DFillConvex(path, brush);
        ox::Path2DContainsPoint(path, 0.5f, 0.5f);
        ox::Brush2DDestroy(brush);
        WriteBack([&](ox::Stream* out) { ox::Path2DStreamWrite(path, out); });
        ox::Path2DDestroy(path);
    }
}

void ReadBrush(ox::Stream* stream)
{
    if (ox::Brush2D* brush = ox::Brush2DStreamRead(stream)) {
        WriteBack([&](ox::Stream* out) { ox::Brush2DStreamWrite(brush, out); });
        ox::Brush2DDestroy(brush);
    }
}

// Objects of one kind: read, drawn, hit-tested, written back.
template <typename Read, typename Write> void ReadObject(ox::Stream* stream, Read read, Write write)
{
    // The hit test is called on objects of all kinds that come through here, not on hit areas
    // alone.
    if (ox::Object2D* object = read(stream)) {
        ox::Object2DRender(object);
        ox::HitArea2DContainsPoint(object, 0.5f, 0.5f);
        WriteBack([&](ox::Stream* out) { write(object, out); });
        ox::Object2DDestroy(object);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::OpenToolkit2D();
    // An empty input has no byte to pick a reader, and size - 1 would wrap around.
    if (!started || size == 0) {
        return 0;
    }
    // A first byte of 10 gives 10 % 7 = 3, the shape reader. The byte is not part of the stream,
    // so an input of one byte hands the reader an empty stream.
    const std::uint8_t reader = data[0] % 7;
    fuzz::WithStream(data + 1, size - 1, [reader](ox::Stream* stream) {
        switch (reader) {
        case 0:
            ReadFont(stream);
            break;
        case 1:
            ReadPath(stream);
            break;
        case 2:
            ReadBrush(stream);
            break;
        case 3:
            ReadObject(stream, &ox::Shape2DStreamRead, &ox::Shape2DStreamWrite);
            break;
        case 4:
            ReadObject(stream, &ox::Scene2DStreamRead, &ox::Scene2DStreamWrite);
            break;
        case 5:
            ReadObject(stream, &ox::HitArea2DStreamRead, &ox::HitArea2DStreamWrite);
            break;
        // Takes the one value left, 6.
        default:
            ReadObject(stream, &ox::Text2DStreamRead, &ox::Text2DStreamWrite);
            break;
        }
    });
    return 0;
}
