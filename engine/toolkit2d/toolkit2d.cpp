/*
 * Maps 2D coordinates into the view of a bound camera and draws the shared vertex buffer through
 * it. All of it works on one file-level state: a change of camera, window, depth or transformation
 * marks the cached matrices stale, and RefreshMatrices rebuilds them when a query next needs them.
 * Drawing code fills the shared buffer, takes the 2D-to-world matrix and passes it to
 * Toolkit2DDrawBuffer. The toolkit must be open before a camera can be bound, and without a camera
 * there are no matrices.
 */
#include "engine/toolkit2d/toolkit2d.h"

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/error.h"
#include "engine/core/raster.h"
#include "engine/core/vector.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/camera_end_hook.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/toolkit2d/transform2d.h"

namespace ox {

namespace {

struct Toolkit2DState {
    bool open;
    // Null while no camera is bound, which makes RefreshMatrices fail.
    Camera* camera;
    float pixelsWide;  // W, of the camera's frame buffer
    float pixelsHigh;  // H
    float halfViewX;   // wx, the camera's view window
    float halfViewY;   // wy
    float depth;
    Matrix window;  // window coordinates to standard 2D coordinates
    // The window's numbers for Toolkit2DGetWindow; the mapping itself goes by the matrix above.
    Toolkit2DWindow windowRect;
    bool matricesValid;  // the camera matrix and its inverse follow the transformation
    Matrix cameraMatrix;
    Matrix inverseMatrix;
    // Rewritten by each Toolkit2DGetMatrix call, so a pointer taken earlier shows the newer value.
    Matrix worldMatrix;
    float flatness;  // in pixels
    // Separate from matricesValid, because a new flatness leaves the matrices as they are.
    bool flatnessValid;
    float squaredFlatness;  // in current 2D units
    std::uint32_t immediateFlags;
    Immediate3DVertex buffer[kToolkit2DBufferVertices];
    std::uint16_t indices[kToolkit2DBufferVertices];
};

Toolkit2DState state{};

Matrix Identity()
{
    Matrix m{};
    const Vector3 one{1.0f, 1.0f, 1.0f};
    MatrixScale(&m, &one, kCombineReplace);
    return m;
}

// The camera's depth factor: 1 in parallel projection, else the 2D depth.
float DepthFactor()
{
    // In perspective the view widens with distance, so its half extents on the 2D plane are the
    // view window times the depth; in parallel projection they stay the same.
    return state.camera != nullptr && state.camera->projection == kCameraParallel ? 1.0f : state.depth;
}

// current x window, scaled by (d, d, 1), by (-b, b, 1), then moved by (wx d, -wy d, 0).
void BuildCameraMatrix(Matrix* out, const Matrix* current)
{
    const float d = DepthFactor();
    // The shorter side of the view, which one 2D unit spans. With a view window of 0.5 by 0.375,
    // depth 1 and no window set, b is 0.75: (0, 0) lands on (0.5, -0.375) and (1.333, 1) on (-0.5,
    // 0.375), the lower-left and upper-right corners. The x scale is negative because camera x
    // runs to the left.
    const float b = std::fmin(2.0f * state.halfViewX, 2.0f * state.halfViewY);
    MatrixMultiply(out, current, &state.window);
    const Vector3 depthScale{d, d, 1.0f};
    MatrixScale(out, &depthScale, kCombinePostConcat);
    const Vector3 viewScale{-b, b, 1.0f};
    MatrixScale(out, &viewScale, kCombinePostConcat);
    const Vector3 corner{state.halfViewX * d, -state.halfViewY * d, 0.0f};
    MatrixTranslate(out, &corner, kCombinePostConcat);
}

// Brings both cached matrices up to date and fails only without a camera, so callers must check
// the result before they read them.
bool RefreshMatrices()
{
    if (state.camera == nullptr) {
        return false;
    }
    if (!state.matricesValid) {
        const Matrix* current = Transform2DGetCurrent();
        const Matrix identity = Identity();
        // With the transform stack closed there is no current matrix, and the identity takes its
        // place.
        BuildCameraMatrix(&state.cameraMatrix, current != nullptr ? current : &identity);
        MatrixInvertGeneral(&state.inverseMatrix, &state.cameraMatrix);
        state.matricesValid = true;
    }
    return true;
}

// The pixel step of the given camera-to-2D matrix.
void PixelStep(const Matrix* inverse, Vector2* px, Vector2* py, Vector2* origin)
{
    const float d = DepthFactor();
    // One pixel in camera units, negative because right on the screen is minus x in camera space.
    // For 640 pixels and a half view of 0.5 it is 0.0015625 at depth 1, and the inverse turns that
    // into 1/480 of a 2D unit when the height is 480 and no transformation applies.
    const Vector3 right{-(2.0f * state.halfViewX / state.pixelsWide) * d, 0.0f, 0.0f};
    const Vector3 up{0.0f, (2.0f * state.halfViewY / state.pixelsHigh) * d, 0.0f};
    const Vector3 corner{state.halfViewX * d, -state.halfViewY * d, 0.0f};
    Vector3 out;
    if (px != nullptr) {
        // The steps are directions and go through without the translation, while the corner below
        // is a point and needs it.
        Vector3TransformVector(&out, &right, inverse);
        *px = Vector2{out.x, out.y};
    }
    if (py != nullptr) {
        Vector3TransformVector(&out, &up, inverse);
        *py = Vector2{out.x, out.y};
    }
    if (origin != nullptr) {
        Vector3TransformPoint(&out, &corner, inverse);
        *origin = Vector2{out.x, out.y};
    }
}

// Undoes the order of opening, apart from the transform stack, which comes last both ways.
// Toolkit2DOpen also calls this after a partial opening, so each module's close must cope with its
// open not having run.
void CloseModules()
{
    Object2DModuleClose();
    Font2DModuleClose();
    Brush2DModuleClose();
    Path2DModuleClose();
    Transform2DClose();
}

}  // namespace

int Toolkit2DOpen(Camera* camera)
{
    if (state.open) {
        Toolkit2DClose();
    }
    // The first module that fails stops the chain, and the later ones are not opened.
    if (Path2DModuleOpen() == 0 || Brush2DModuleOpen() == 0 || Font2DModuleOpen() == 0 || Object2DModuleOpen() == 0 ||
        Transform2DOpen() == 0) {
        CloseModules();
        return 0;
    }
    // Set before the camera is bound, because Toolkit2DSetCamera refuses to work on a closed
    // toolkit and Toolkit2DClose would do nothing.
    state.open = true;
    state.depth = 1.0f;
    state.window = Identity();
    state.flatness = kToolkit2DDefaultFlatness;
    state.flatnessValid = false;
    state.matricesValid = false;
    state.immediateFlags = 0;
    for (std::int32_t i = 0; i < kToolkit2DBufferVertices; ++i) {
        state.indices[i] = static_cast<std::uint16_t>(i);
    }
    if (Toolkit2DSetCamera(camera) == 0) {
        Toolkit2DClose();
        return 0;
    }
    return 1;
}

int Toolkit2DClose()
{
    if (!state.open) {
        return 0;
    }
    CloseModules();
    state.open = false;
    // Without the camera the matrix getters return null after closing.
    state.camera = nullptr;
    return 1;
}

int Toolkit2DIsOpen()
{
    return state.open ? 1 : 0;
}

int Toolkit2DSetCamera(Camera* camera)
{
    if (!state.open) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    state.matricesValid = false;
    state.flatnessValid = false;
    if (camera == nullptr) {
        state.camera = nullptr;
        return 1;
    }
    // The sizes are divisors later on, so zero is refused; the negated comparisons also refuse a
    // NaN. The camera bound before stays bound.
    if (camera->frameBuffer == nullptr || camera->frameBuffer->width <= 0 || camera->frameBuffer->height <= 0 ||
        !(camera->viewWindow.x > 0.0f) || !(camera->viewWindow.y > 0.0f)) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    // Sizes are copied here, so a later change to the camera's raster or view window takes effect
    // only when the camera is set again.
    state.camera = camera;
    state.pixelsWide = static_cast<float>(camera->frameBuffer->width);
    state.pixelsHigh = static_cast<float>(camera->frameBuffer->height);
    state.halfViewX = camera->viewWindow.x;
    state.halfViewY = camera->viewWindow.y;
    if (state.halfViewX >= state.halfViewY) {
        state.windowRect = Toolkit2DWindow{0.0f, 0.0f, state.halfViewX / state.halfViewY, 1.0f};
    } else {
        state.windowRect = Toolkit2DWindow{0.0f, 0.0f, 1.0f, state.halfViewY / state.halfViewX};
    }
    CameraEndHookInstall(camera);
    return 1;
}

Camera* Toolkit2DGetCamera()
{
    return state.camera;
}

// Makes the rectangle (x, y, width, height) fill the view. A negative width or height is accepted
// and mirrors that axis.
int Toolkit2DSetWindow(float x, float y, float width, float height)
{
    if (state.camera == nullptr || width == 0.0f || height == 0.0f) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    // BuildCameraMatrix multiplies by this matrix, so the old window must go first; with the
    // identity as the transformation too, the view is measured in standard 2D units.
    state.window = Identity();
    const Matrix identity = Identity();
    Matrix camera;
    Matrix inverse;
    BuildCameraMatrix(&camera, &identity);
    MatrixInvertGeneral(&inverse, &camera);
    Vector2 px;
    Vector2 py;
    Vector2 origin;
    PixelStep(&inverse, &px, &py, &origin);
    Matrix window = Identity();
    const Vector3 toCorner{-x, -y, 0.0f};
    MatrixTranslate(&window, &toCorner, kCombinePostConcat);
    // Pixel length times pixel count is the view's size in standard units. A 640 by 480 window on
    // the 4:3 view above gets 1.333 / 640 and 1 / 480, both about 0.00208, so (640, 480) lands on
    // (1.333, 1). The depth cancels out, so a new depth needs no new window matrix.
    const Vector3 scale{Vector2Length(&px) * state.pixelsWide / width, Vector2Length(&py) * state.pixelsHigh / height,
                        1.0f};
    MatrixScale(&window, &scale, kCombinePostConcat);
    const Vector3 toOrigin{origin.x, origin.y, 0.0f};
    MatrixTranslate(&window, &toOrigin, kCombinePostConcat);
    state.window = window;
    state.windowRect = Toolkit2DWindow{x, y, width, height};
    Toolkit2DInvalidateMatrices();
    return 1;
}

int Toolkit2DGetWindow(float* x, float* y, float* width, float* height)
{
    if (x == nullptr || y == nullptr || width == nullptr || height == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    *x = state.windowRect.x;
    *y = state.windowRect.y;
    *width = state.windowRect.width;
    *height = state.windowRect.height;
    return 1;
}

int Toolkit2DSetDepth(float depth)
{
    // A depth of zero would flatten the matrix and leave it without an inverse; the form of the
    // test refuses NaN too.
    if (!(depth > 0.0f)) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    state.depth = depth;
    Toolkit2DInvalidateMatrices();
    return 1;
}

float Toolkit2DGetDepth()
{
    return state.depth;
}

int Toolkit2DSetFlatness(float flatness)
{
    if (!(flatness > 0.0f)) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    state.flatness = flatness;
    state.flatnessValid = false;
    return 1;
}

float Toolkit2DGetFlatness()
{
    return state.flatness;
}

float Toolkit2DGetSquaredFlatness()
{
    if (!state.flatnessValid) {
        if (!RefreshMatrices()) {
            // Without a camera the value stays in pixels and is not cached, so binding one later
            // gives the real length.
            return state.flatness * state.flatness;
        }
        // The flatness as a camera-space step along x, taken back into 2D units. Flatness 0.5 on
        // the 640 by 480 view gives 1/960 of a unit, squared about 0.00000109; scaling the
        // transformation by 2 halves the step and quarters the result.
        const Vector3 step{(2.0f * state.halfViewX / state.pixelsWide) * state.flatness * DepthFactor(), 0.0f, 0.0f};
        Vector3 local;
        Vector3TransformVector(&local, &step, &state.inverseMatrix);
        state.squaredFlatness = local.x * local.x + local.y * local.y;
        state.flatnessValid = true;
    }
    return state.squaredFlatness;
}

int Toolkit2DSetImmediateFlags(std::uint32_t flags)
{
    state.immediateFlags = flags;
    return 1;
}

std::uint32_t Toolkit2DGetImmediateFlags()
{
    return state.immediateFlags;
}

const Matrix* Toolkit2DGetCameraMatrix()
{
    return RefreshMatrices() ? &state.cameraMatrix : nullptr;
}

const Matrix* Toolkit2DGetInverseMatrix()
{
    return RefreshMatrices() ? &state.inverseMatrix : nullptr;
}

const Matrix* Toolkit2DGetMatrix()
{
    if (!RefreshMatrices()) {
        return nullptr;
    }
    // The frame can move without the toolkit being told, so this product is not cached.
    Frame* frame = CameraGetFrame(state.camera);
    if (frame == nullptr) {
        state.worldMatrix = state.cameraMatrix;
    } else {
        MatrixMultiply(&state.worldMatrix, &state.cameraMatrix, FrameGetWorldMatrix(frame));
    }
    return &state.worldMatrix;
}

// Each of the three outputs may be null and is then skipped.
int Toolkit2DGetPixelStep(Vector2* px, Vector2* py, Vector2* origin)
{
    if (!RefreshMatrices()) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    PixelStep(&state.inverseMatrix, px, py, origin);
    return 1;
}

Path2D* Toolkit2DGetViewPath(Path2D* path)
{
    if (path == nullptr || !RefreshMatrices()) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    const float d = DepthFactor();
    const float x = state.halfViewX * d;
    const float y = state.halfViewY * d;
    // The view's corners counter-clockwise in 2D from the lower left (camera x runs to the left).
    const Vector3 corners[4] = {{x, -y, d}, {-x, -y, d}, {-x, y, d}, {x, y, d}};
    // Emptied only after the checks, so a refused call leaves the path as it was.
    Path2DEmpty(path);
    for (std::int32_t i = 0; i < 4; ++i) {
        Vector3 local;
        Vector3TransformPoint(&local, &corners[i], &state.inverseMatrix);
        if (i == 0) {
            Path2DMoveTo(path, local.x, local.y);
        } else {
            Path2DLineTo(path, local.x, local.y);
        }
    }
    // Supplies the fourth side, back to the first corner.
    Path2DClose(path);
    return path;
}

// Errs towards visible: a slanted box that passes outside a corner of the view can still return 1,
// because its corners are not all beyond one edge.
int Toolkit2DIsBoxVisible(float x, float y, float width, float height)
{
    if (!RefreshMatrices()) {
        return 0;
    }
    // In camera space, where the view's half extents at the 2D depth are known; the camera's own
    // placement in the world does not change what it sees of the 2D plane.
    const float d = DepthFactor();
    const float limitX = state.halfViewX * d;
    const float limitY = state.halfViewY * d;
    const float xs[4] = {x, x + width, x + width, x};
    const float ys[4] = {y, y, y + height, y + height};
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t below = 0;
    std::int32_t above = 0;
    for (std::int32_t i = 0; i < 4; ++i) {
        const Vector3 corner{xs[i], ys[i], state.depth};
        Vector3 view;
        Vector3TransformPoint(&view, &corner, &state.cameraMatrix);
        // Left is the positive side, as camera x runs to the left. With half view 0.5 by 0.375 and
        // depth 1, a unit box at x = 2 gets view x of -1 and -1.75, so all four corners count as
        // right and the result is 0. A corner exactly on the edge counts as inside.
        left += view.x > limitX ? 1 : 0;
        right += view.x < -limitX ? 1 : 0;
        below += view.y < -limitY ? 1 : 0;
        above += view.y > limitY ? 1 : 0;
    }
    return left == 4 || right == 4 || below == 4 || above == 4 ? 0 : 1;
}

void Toolkit2DInvalidateMatrices()
{
    state.matricesValid = false;
    state.flatnessValid = false;
}

Immediate3DVertex* Toolkit2DVertexBuffer()
{
    return state.buffer;
}

std::uint16_t* Toolkit2DIndexTable()
{
    return state.indices;
}

// The caller keeps count within kToolkit2DBufferVertices.
int Toolkit2DDrawBuffer(const Matrix* matrix, std::int32_t count, std::int32_t primitiveType,
                        const std::uint16_t* indices, std::int32_t indexCount, std::uint32_t flags)
{
    if (matrix == nullptr || count <= 0) {
        return 0;
    }
    // When the transform fails nothing was begun, so Immediate3DEnd is not called; after a success
    // it runs whether or not the render worked.
    if (Immediate3DTransform(state.buffer, count, matrix, flags) == nullptr) {
        return 0;
    }
    const int drawn = Immediate3DRenderIndexedPrimitive(primitiveType, const_cast<std::uint16_t*>(indices), indexCount);
    Immediate3DEnd();
    return drawn;
}

}  // namespace ox
