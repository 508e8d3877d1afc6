#include <algorithm>

#include "engine/core/error.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/path2d.h"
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

void SetVertex(Immediate3DVertex* vertex, float x, float y, std::uint32_t colour, const Brush2DUV& uv)
{
    *vertex = Immediate3DVertex{x, y, Toolkit2DGetDepth(), 0.0f, 0.0f, 0.0f, colour, uv.u, uv.v};
}

std::uint32_t DrawFlags(const Brush2D* brush)
{
    return Toolkit2DGetImmediateFlags() | (brush->texture != nullptr ? kImmediate3DTextured : 0u);
}

// The subpath itself when it is flat, else its flattened form in the scratch path.
const Path2D* FlatForm(const Path2D* subpath)
{
    if (subpath->flat != 0) {
        return subpath;
    }
    Path2D* scratch = Path2DEmpty(Path2DScratch());
    return Path2DFlatten(scratch, subpath);
}

void StrokeSubpath(const Path2D* flat, float offset, const Brush2D* brush)
{
    const float w = brush->halfWidth;
    const float total = flat->points[flat->count - 1].length;
    StripBatcher batch(Toolkit2DGetMatrix(), DrawFlags(brush));
    for (std::int32_t i = 0; i < flat->count; ++i) {
        const Path2DPoint& p = flat->points[i];
        const float t = total > 0.0f ? p.length / total : 0.0f;
        SetVertex(batch.Next(), p.x - p.nx * (w + offset), p.y - p.ny * (w + offset), Brush2DTopColour(brush, t),
                  Brush2DUVAt(brush, t, 1.0f));
        SetVertex(batch.Next(), p.x + p.nx * (w - offset), p.y + p.ny * (w - offset), Brush2DBottomColour(brush, t),
                  Brush2DUVAt(brush, t, 0.0f));
        batch.StepDone(i + 1 < flat->count);
    }
    batch.Flush();
}

// The outline's points in the order last, first, second to last, second, ...
void FillSubpath(const Path2D* flat, float offset, const Brush2D* brush)
{
    const std::int32_t n = flat->count;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (std::int32_t i = 0; i < n; ++i) {
        const Path2DPoint& p = flat->points[i];
        const float x = p.x - p.nx * offset;
        const float y = p.y - p.ny * offset;
        minX = i == 0 ? x : std::min(minX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxX = i == 0 ? x : std::max(maxX, x);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    const float width = maxX - minX;
    const float height = maxY - minY;
    StripBatcher batch(Toolkit2DGetMatrix(), DrawFlags(brush));
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t index = k % 2 == 0 ? n - 1 - k / 2 : k / 2;
        const Path2DPoint& p = flat->points[index];
        const float x = p.x - p.nx * offset;
        const float y = p.y - p.ny * offset;
        const float u = width > 0.0f ? (x - minX) / width : 0.0f;
        const float v = height > 0.0f ? (y - minY) / height : 0.0f;
        SetVertex(batch.Next(), x, y, Brush2DColourAt(brush, u, v), Brush2DUVAt(brush, u, v));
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
    for (const Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
        const Path2D* flat = FlatForm(subpath);
        if (flat == nullptr) {
            return nullptr;
        }
        if (flat->count < 2) {
            continue;
        }
        Brush2DSetRenderStates(brush);
        StrokeSubpath(flat, subpath->offset, brush);
    }
    return path;
}

Path2D* Path2DFillConvex(Path2D* path, const Brush2D* brush)
{
    if (!CanDraw(path, brush)) {
        return nullptr;
    }
    for (const Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
        if (subpath->closed == 0) {
            continue;
        }
        const Path2D* flat = FlatForm(subpath);
        if (flat == nullptr) {
            return nullptr;
        }
        if (flat->count < 3) {
            continue;
        }
        Brush2DSetRenderStates(brush);
        FillSubpath(flat, subpath->offset, brush);
    }
    return path;
}

}  // namespace ox
