#pragma once
// The 2D toolkit core: flat graphics drawn into an engine camera through immediate-mode 3D. Every
// 2D vertex is mapped by one matrix from 2D coordinates through the camera's view into world space.
// 2D coordinates put (0, 0) at the lower-left corner of the view, x to the right, y upward, one unit
// the shorter side of the view. Matrices act on row vectors, as everywhere in the engine.

#include <cstdint>

#include "engine/core/immediate_3d.h"
#include "engine/core/matrix.h"

namespace ox {

struct Camera;
struct Path2D;

// The vertex buffer that paths and fonts share, and the identity index table of strips.
constexpr std::int32_t kToolkit2DBufferVertices = 256;
constexpr float kToolkit2DDefaultFlatness = 0.5f;

struct Toolkit2DWindow {
    float x;
    float y;
    float width;
    float height;
};

// Opens the shape data, paths, brushes, fonts and objects in that order and binds the camera; 1, or
// 0 (everything closed again) when a module cannot open or the camera has no frame buffer.
int Toolkit2DOpen(Camera* camera);
int Toolkit2DClose();
int Toolkit2DIsOpen();

// 1, or 0 when the camera has no frame-buffer raster; null clears the camera. Each camera's
// end-update function is hooked once, the hook calling that camera's own previous function.
int Toolkit2DSetCamera(Camera* camera);
Camera* Toolkit2DGetCamera();

int Toolkit2DSetWindow(float x, float y, float width, float height);
int Toolkit2DGetWindow(float* x, float* y, float* width, float* height);
// Refused (0, the old value kept) unless above 0.
int Toolkit2DSetDepth(float depth);
float Toolkit2DGetDepth();
int Toolkit2DSetFlatness(float flatness);
float Toolkit2DGetFlatness();
// The flatness as a squared length in current 2D units.
float Toolkit2DGetSquaredFlatness();
int Toolkit2DSetImmediateFlags(std::uint32_t flags);
std::uint32_t Toolkit2DGetImmediateFlags();

// The 2D-to-world matrix of the current transformation (recomputed on every call), the 2D-to-camera
// matrix and the camera-to-2D matrix; null without a camera.
const Matrix* Toolkit2DGetMatrix();
const Matrix* Toolkit2DGetCameraMatrix();
const Matrix* Toolkit2DGetInverseMatrix();
// The 2D vectors of one pixel right and one pixel up, and the 2D position of the view's lower-left corner.
int Toolkit2DGetPixelStep(Vector2* px, Vector2* py, Vector2* origin);
// Replaces the path with the view rectangle in current 2D coordinates.
Path2D* Toolkit2DGetViewPath(Path2D* path);
// 0 only when the box's four corners all lie beyond the same edge of the view.
int Toolkit2DIsBoxVisible(float x, float y, float width, float height);

// Called by the transform stack whenever the current transformation changes.
void Toolkit2DInvalidateMatrices();

// The shared vertex buffer and the index table 0, 1, ..., 255.
Immediate3DVertex* Toolkit2DVertexBuffer();
std::uint16_t* Toolkit2DIndexTable();
// Draws the first count vertices of the shared buffer as one primitive with the matrix (the
// 2D-to-world matrix the caller took once for all its batches).
int Toolkit2DDrawBuffer(const Matrix* matrix, std::int32_t count, std::int32_t primitiveType,
                        const std::uint16_t* indices, std::int32_t indexCount, std::uint32_t flags);

}  // namespace ox
