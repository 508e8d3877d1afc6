/*
 * Changes a frame's modelling matrix. Each operation goes through one helper that edits the matrix
 * in place and then marks the frame dirty; the world matrix is not recomputed here but by a later
 * sync or world-matrix read.
 */
#include "engine/core/frame.h"
#include "engine/core/frame_links.h"

namespace ox {

namespace {

// A refused combine operation leaves its error in the slot; the frame is marked dirty all the same.
template <typename Change> Frame* ChangeModelling(Frame* frame, Change change)
{
    change(&frame->modelling);
    return FrameMarkDirty(frame);
}

}  // namespace

Frame* FrameTranslate(Frame* frame, const Vector3* translation, std::int32_t combine)
{
    return ChangeModelling(frame, [&](Matrix* m) { MatrixTranslate(m, translation, combine); });
}

Frame* FrameScale(Frame* frame, const Vector3* scale, std::int32_t combine)
{
    return ChangeModelling(frame, [&](Matrix* m) { MatrixScale(m, scale, combine); });
}

Frame* FrameTransform(Frame* frame, const Matrix* matrix, std::int32_t combine)
{
    return ChangeModelling(frame, [&](Matrix* m) { MatrixTransform(m, matrix, combine); });
}

Frame* FrameRotate(Frame* frame, const Vector3* axis, float degrees, std::int32_t combine)
{
    return ChangeModelling(frame, [&](Matrix* m) { MatrixRotate(m, axis, degrees, combine); });
}

Frame* FrameSetIdentity(Frame* frame)
{
    return ChangeModelling(frame, [](Matrix* m) {
        // Saved before the reset and merged back after it, so the matrix ends with its earlier
        // flag bits plus those the reset leaves set.
        const std::uint32_t flags = m->flags;
        FrameSetIdentityMatrix(m);
        m->flags |= flags;
    });
}

Frame* FrameOrthoNormalize(Frame* frame)
{
    return ChangeModelling(frame, [](Matrix* m) { MatrixOrthoNormalize(m, m); });
}

}  // namespace ox
