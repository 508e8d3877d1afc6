// The object-space helpers. The matrices derived from the object matrix are made on first need and
// forgotten with it; the view-projection product is remade whenever the device's view or projection
// transform differs from the pair it was made from, which is after each camera begin.
#include "engine/world/vertex_shader_object_space.h"

#include <cmath>
#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/matrix.h"
#include "engine/core/vector.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_shaders.h"
#include "engine/d3d9/d3d9_transforms.h"
#include "engine/world/matrix4.h"

namespace ox {

namespace {

// 1 / sqrt(3), so a vector with this value in all three components has length 1.
constexpr float kUnitDiagonal = 0.57735026f;
// log2(e), which turns a base-e exponent into a base-2 one: e^-x = 2^(-x * log2(e)).
constexpr float kLog2E = 1.442695f;
constexpr std::uint32_t kFogLinear = 1;
constexpr std::uint32_t kFogExponential = 2;

// Each "made" flag says whether the matrix after it matches the current object. A derived matrix
// is read only through its accessor below, which fills it first.
struct ObjectSpace {
    bool hasObject;
    Matrix object;
    bool inverseMade;
    Matrix inverse;  // the transpose form when orthonormal, the general inverse otherwise
    bool directionInverseMade;
    Matrix directionInverse;  // orthonormalised
    bool orthonormalMade;
    Matrix orthonormal;
    // Depends on the device's transforms and not on the object, so a change of object leaves it
    // standing.
    bool viewProjectionMade;
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DMATRIX viewProjection;
};

// One state for the whole process. The accessors return references into it, whose contents change
// once another object is set and the matrix is made again.
ObjectSpace space{};

bool Orthonormal(const Matrix& matrix)
{
    // Compared with the full mask because a partial match must not count as orthonormal.
    return (matrix.flags & kMatrixFlagOrthonormal) == kMatrixFlagOrthonormal;
}

bool WorldSpace()
{
    // An identity object is treated like no object, which spares the callers an inverse that would
    // change nothing.
    return !space.hasObject || (space.object.flags & kMatrixFlagIdentity) != 0;
}

const Matrix& Inverse()
{
    if (!space.inverseMade) {
        MatrixInvert(&space.inverse, &space.object);
        space.inverseMade = true;
    }
    return space.inverse;
}

const Matrix& DirectionInverse()
{
    if (!space.directionInverseMade) {
        // An orthonormal matrix has an orthonormal inverse, so the one kept for points serves here
        // too. Otherwise the general inverse is made first and its scale then removed, so that
        // directions are turned but not stretched.
        if (Orthonormal(space.object)) {
            space.directionInverse = Inverse();
        } else {
            Matrix general;
            MatrixInvertGeneral(&general, &space.object);
            MatrixOrthoNormalize(&space.directionInverse, &general);
        }
        space.directionInverseMade = true;
    }
    return space.directionInverse;
}

const Matrix& OrthonormalObject()
{
    if (!space.orthonormalMade) {
        if (Orthonormal(space.object)) {
            space.orthonormal = space.object;
        } else {
            MatrixOrthoNormalize(&space.orthonormal, &space.object);
        }
        space.orthonormalMade = true;
    }
    return space.orthonormal;
}

const D3DMATRIX& ViewProjection()
{
    D3DMATRIX view;
    D3DMATRIX projection;
    // The transforms are read back on every call, so callers need not announce a camera change;
    // only the multiplication is saved when neither has changed.
    D3D9GetTransform(D3DTS_VIEW, &view);
    D3D9GetTransform(D3DTS_PROJECTION, &projection);
    // The comparison is by bytes. Equal values with different bits, such as 0 and -0, merely cause
    // the product to be made again.
    if (!space.viewProjectionMade || std::memcmp(&view, &space.view, sizeof view) != 0 ||
        std::memcmp(&projection, &space.projection, sizeof projection) != 0) {
        space.view = view;
        space.projection = projection;
        space.viewProjection = Matrix4Multiply(view, projection);
        space.viewProjectionMade = true;
    }
    return space.viewProjection;
}

// The product transposed, its last row (0, 0, 0, 1).
void TextureRows(const D3DMATRIX& product, float out[16])
{
    D3DMATRIX rows = Matrix4Transpose(product);
    // After the transpose this row holds the product's last column, which is replaced so that the
    // fourth output is always the input's w.
    rows.m[3][0] = 0.0f;
    rows.m[3][1] = 0.0f;
    rows.m[3][2] = 0.0f;
    rows.m[3][3] = 1.0f;
    std::memcpy(out, &rows, sizeof rows);
}

}  // namespace

void VertexShaderSetObjectMatrix(const Matrix* matrix)
{
    space.hasObject = matrix != nullptr;
    if (matrix) {
        // The flags are copied with the matrix, and every shortcut here relies on them, so they
        // must describe the matrix correctly at the time of the call.
        space.object = *matrix;
    }
    // All three must be dropped together, even for null, or a later object would be served
    // matrices made from an earlier one.
    space.inverseMade = false;
    space.directionInverseMade = false;
    space.orthonormalMade = false;
}

void VertexShaderGetCombinedMatrix(float out[16])
{
    const D3DMATRIX& viewProjection = ViewProjection();
    // Vectors are rows here, so the object matrix stands on the left and is applied first.
    const D3DMATRIX combined =
        space.hasObject ? Matrix4Multiply(Matrix4FromMatrix(space.object), viewProjection) : viewProjection;
    // Transposed so that each register holds one column of the product, and one dot product with
    // the position gives one clip coordinate.
    const D3DMATRIX rows = Matrix4Transpose(combined);
    std::memcpy(out, &rows, sizeof rows);
}

void VertexShaderObjectDirection(const Vector3* direction, Vector3* out)
{
    if (WorldSpace()) {
        *out = *direction;
        return;
    }
    Vector3TransformVector(out, direction, &DirectionInverse());
}

void VertexShaderObjectPoint(const Vector3* point, Vector3* out)
{
    if (WorldSpace()) {
        *out = *point;
        return;
    }
    // Points use the inverse with its scale and translation intact, unlike directions, so
    // distances come out in object units.
    Vector3TransformPoint(out, point, &Inverse());
}

void VertexShaderObjectRadius(float radius, float* out)
{
    if (!space.hasObject || Orthonormal(space.object)) {
        *out = radius;
        return;
    }
    Matrix general;
    MatrixInvertGeneral(&general, &space.object);
    // The radius is scaled by the length of a unit diagonal taken through the inverse. With an
    // object scaled by 2 the diagonal shrinks to 0.5 and radius 10 becomes 5. With x alone scaled
    // by 2 its length is sqrt((0.25 + 1 + 1) / 3) = 0.866, giving 8.66.
    const Vector3 diagonal{kUnitDiagonal, kUnitDiagonal, kUnitDiagonal};
    Vector3 scaled;
    Vector3TransformVector(&scaled, &diagonal, &general);
    *out = radius * Vector3Length(&scaled);
}

void VertexShaderGetTextureMatrix(const D3DMATRIX* matrix, float out[16])
{
    if (WorldSpace()) {
        TextureRows(*matrix, out);
        return;
    }
    // The orthonormalised object is used so that an object's scale does not stretch the generated
    // coordinates.
    TextureRows(Matrix4Multiply(Matrix4FromMatrix(OrthonormalObject()), *matrix), out);
}

void VertexShaderGetViewTextureMatrix(const D3DMATRIX* matrix, float out[16])
{
    D3DMATRIX view;
    D3D9GetTransform(D3DTS_VIEW, &view);
    if (space.hasObject) {
        view = Matrix4Multiply(Matrix4FromMatrix(OrthonormalObject()), view);
    }
    TextureRows(Matrix4Multiply(view, *matrix), out);
}

void VertexShaderSetFogConstants(std::uint32_t reg)
{
    std::uint32_t type = 0;
    D3D9GetEngineRenderState(kEngineStateFogType, &type);
    float terms[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (type == kFogLinear) {
        const Camera* camera = engineInstance->currentCamera;
        // Without a camera, or with both planes equal, the terms stay zero; equal planes would
        // otherwise divide by zero.
        if (camera && camera->farPlane != camera->fogPlane) {
            const float range = camera->farPlane - camera->fogPlane;
            // With the far plane at 100 and the fog plane at 60 the range is 40, so x = -0.025 and
            // y = 2.5; depth * x + y is then 1 at depth 60 and 0 at depth 100.
            terms[0] = -1.0f / range;
            terms[1] = camera->farPlane / range;
        }
    } else {
        float density = 0.0f;
        D3D9GetEngineRenderState(kEngineStateFogDensity, &density);
        // Every type other than linear arrives here, and all but exponential take the squared
        // form. Density 0.5 gives about 0.721 for exponential and 0.601 for squared.
        terms[0] = density * (type == kFogExponential ? kLog2E : std::sqrt(kLog2E));
    }
    D3D9SetVertexShaderConstant(reg, terms, 1);
}

}  // namespace ox
