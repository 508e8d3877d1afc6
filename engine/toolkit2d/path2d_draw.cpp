#include "engine/core/error.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/path2d_vertices.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// A batch is drawn once it holds more than this, leaving room for the pair that continues the strip.
constexpr std::int32_t kBatchLimit = kToolkit2DBufferVertices - 3;

// Fills the shared buffer and draws it as a triangle strip, batch by batch: each new batch starts
// again from the last two vertices drawn, so that the strip goes on unbroken.
class StripBatcher {
public:
    StripBatcher(const Matrix* matrix, std::uint32_t flags)
        : m_matrix(matrix), m_buffer(Toolkit2DVertexBuffer()), m_flags(flags)
    {
    }

    Immediate3DVertex* Next() { return &m_buffer[m_count++]; }

    // Called after each whole step of the strip, with whether more vertices follow.
    void StepDone(bool more)
    {
        if (m_count > kBatchLimit && more) {
            Flush();
            m_buffer[0] = m_buffer[m_count - 2];
            m_buffer[1] = m_buffer[m_count - 1];
            m_count = 2;
        }
    }

    void Flush()
    {
        if (m_count >= 3) {
            Toolkit2DDrawBuffer(m_matrix, m_count, kPrimitiveTriangleStrip, Toolkit2DIndexTable(), m_count, m_flags);
        }
    }

private:
    const Matrix* m_matrix;
    Immediate3DVertex* m_buffer;
    std::uint32_t m_flags;
    std::int32_t m_count = 0;
};

void SetVertex(Immediate3DVertex* vertex, const Path2DVertex& from)
{
    *vertex =
        Immediate3DVertex{from.x, from.y, Toolkit2DGetDepth(), 0.0f, 0.0f, 0.0f, from.colour, from.uv.u, from.uv.v};
}

std::uint32_t DrawFlags(const Brush2D* brush)
{
    return Toolkit2DGetImmediateFlags() | (brush->texture != nullptr ? kImmediate3DTextured : 0u);
}

void StrokeSubpath(const Path2D* flat, float offset, const Brush2D* brush)
{
    StripBatcher batch(Toolkit2DGetMatrix(), DrawFlags(brush));
    for (std::int32_t i = 0; i < flat->count; ++i) {
        Path2DVertex left;
        Path2DVertex right;
        Path2DStrokePair(flat, i, offset, brush, &left, &right);
        SetVertex(batch.Next(), left);
        SetVertex(batch.Next(), right);
        batch.StepDone(i + 1 < flat->count);
    }
    batch.Flush();
}

// The outline's points in the order last, first, second to last, second, ...
void FillSubpath(const Path2D* flat, float offset, const Brush2D* brush)
{
    const std::int32_t n = flat->count;
    const Path2DFillBox box = Path2DFillBoxOf(flat, offset);
    StripBatcher batch(Toolkit2DGetMatrix(), DrawFlags(brush));
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t index = k % 2 == 0 ? n - 1 - k / 2 : k / 2;
        SetVertex(batch.Next(), Path2DFillVertex(box, flat->points[index], brush));
        batch.StepDone(k + 1 < n);
    }
    batch.Flush();
}

bool CanDraw(const Path2D* path, const Brush2D* brush)
{
    if (path == nullptr || brush == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return false;
    }
    return Toolkit2DGetMatrix() != nullptr;
}

}  // namespace

Path2D* Path2DStroke(Path2D* path, const Brush2D* brush)
{
    if (!CanDraw(path, brush)) {
        return nullptr;
    }
    const bool done = Path2DForEachFlat(path, false, [brush](const Path2D* subpath, const Path2D* flat) {
        if (flat->count >= 2) {
            Brush2DSetRenderStates(brush);
            StrokeSubpath(flat, subpath->offset, brush);
        }
        return true;
    });
    return done ? path : nullptr;
}

Path2D* Path2DFillConvex(Path2D* path, const Brush2D* brush)
{
    if (!CanDraw(path, brush)) {
        return nullptr;
    }
    const bool done = Path2DForEachFlat(path, true, [brush](const Path2D* subpath, const Path2D* flat) {
        if (flat->count >= 3) {
            Brush2DSetRenderStates(brush);
            FillSubpath(flat, subpath->offset, brush);
        }
        return true;
    });
    return done ? path : nullptr;
}

}  // namespace ox
