// Feeds arbitrary bytes, as a memory stream, to the 2D animation reader. What it reads is played for
// a few frames (time, updates, pointer moves and presses, drawing), written back and destroyed.

#include <cstddef>
#include <cstdint>

#include "engine/anim2d/animation2d.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/fuzz/toolkit2d_fuzz_open.h"

namespace {

constexpr int kFrames = 8;

void Play(ox::Animation2D* animation)
{
    for (int frame = 0; frame < kFrames; ++frame) {
        // The default target is taken from the file's labels in turn, as a stored list would take it.
        const ox::Animation2DMessage input[] = {
            {ox::kMessage2DSetDefaultTarget, 0, -1, frame},
            {ox::kMessage2DPointerPosition, 0, 40 * frame, 30 * frame},
            {ox::kMessage2DPointerButton, 0, frame & 1, 0},
        };
        ox::Animation2DPostMessages(animation, input, 3);
        ox::Animation2DAddTime(animation, 0.25f);
        ox::Animation2DUpdate(animation);
        ox::Animation2DProcessMessages(animation);
        ox::Animation2DRender(animation);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::OpenToolkit2D() && ox::Animation2DOpen() == 1;
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        ox::Animation2D* animation = ox::Animation2DStreamRead(nullptr, stream);
        if (animation == nullptr) {
            return;
        }
        Play(animation);
        ox::StreamMemory memory{nullptr, 0};
        if (ox::Stream* out = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory)) {
            ox::Animation2DStreamWrite(animation, out);
            ox::StreamClose(out, &memory);
            ox::MemoryFree(memory.buffer);
        }
        ox::Animation2DDestroy(animation);
    });
    return 0;
}
