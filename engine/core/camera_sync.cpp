/*
 * Derives a camera's view matrix, frustum corners, planes and bounding box from its frame's world
 * matrix and its projection settings, and tests spheres against the planes. The corners are
 * computed in world space first, since planes and box are both built from them. The sphere test
 * reads only the stored planes, so it reflects the last sync and not settings changed since.
 */
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/vector_math.h"

namespace ox {

namespace {

// Corner signs (right, up) in corner order, near corners first.
constexpr float kCornerSigns[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};

enum PlaneIndex {
    kPlaneFar = 0,
    kPlaneNear = 1,
    kPlaneMinusRight = 2,
    kPlanePlusUp = 3,
    kPlanePlusRight = 4,
    kPlaneMinusUp = 5,
};

// Out1 = ex·xc + fx·zc + 0.5 - fx and out2 = ey·yc + fy·zc + 0.5 - fy run from 0 to 1 across the
// view window (divided by out3 = zc in perspective), x growing towards -right and y towards -up.
void BuildViewMatrix(Camera* camera, const Matrix& world)
{
    const Vector3& r = world.right;
    const Vector3& u = world.up;
    const Vector3& a = world.at;
    // Negative because the outputs grow towards -right and -up. With window x = 1 and no offset in
    // perspective, ex is -0.5 and fx 0.5: a point at xc = 1, zc = 1 gives 0, and one at xc = -1
    // gives 1.
    const float ex = -0.5f * camera->reciprocalViewWindow.x;
    const float ey = -0.5f * camera->reciprocalViewWindow.y;
    const bool perspective = camera->projection != kCameraParallel;
    // At zc = 1 the fx terms cancel, so the view offset leaves the window at distance 1 where it
    // is and shears what lies nearer or farther. The signs differ between x and y because a
    // positive offset moves the eye towards -right but towards +up.
    const float fx = (perspective ? 0.5f : 0.0f) - ex * camera->viewOffset.x;
    const float fy = (perspective ? 0.5f : 0.0f) + ey * camera->viewOffset.y;
    Matrix& view = camera->viewMatrix;
    view.right = Vector3{ex * r.x + fx * a.x, ey * u.x + fy * a.x, a.x};
    view.up = Vector3{ex * r.y + fx * a.y, ey * u.y + fy * a.y, a.y};
    view.at = Vector3{ex * r.z + fx * a.z, ey * u.z + fy * a.z, a.z};
    const Vector3 column1{view.right.x, view.up.x, view.at.x};
    const Vector3 column2{view.right.y, view.up.y, view.at.y};
    // Folds the move from world to camera space into the translation: each output's constant less
    // the world position projected on that output's column.
    view.pos = Vector3{0.5f - fx - Vector3Dot(column1, world.pos), 0.5f - fy - Vector3Dot(column2, world.pos),
                       -Vector3Dot(a, world.pos)};
    MatrixUpdateFlags(&view, nullptr);
}

void BuildPerspectiveCorners(Camera* camera, const Matrix& world)
{
    const Vector2& window = camera->viewWindow;
    const Vector2& offset = camera->viewOffset;
    const Vector3 eyeOffset =
        Vector3Difference(Vector3Scaled(world.up, offset.y), Vector3Scaled(world.right, offset.x));
    const Vector3 eye = Vector3Sum(world.pos, eyeOffset);
    for (int k = 0; k < 4; ++k) {
        const Vector3 direction =
            Vector3Sum(world.at, Vector3Sum(Vector3Scaled(world.right, kCornerSigns[k][0] * window.x),
                                            Vector3Scaled(world.up, kCornerSigns[k][1] * window.y)));
        // The eye is shifted by the offset and the ray is bent back by the same amount, so at
        // distance 1 it still meets the unshifted window corner.
        const Vector3 ray = Vector3Difference(direction, eyeOffset);
        camera->frustumCorners[k] = Vector3Sum(eye, Vector3Scaled(ray, camera->nearPlane));
        camera->frustumCorners[k + 4] = Vector3Sum(eye, Vector3Scaled(ray, camera->farPlane));
    }
}

void BuildParallelCorners(Camera* camera, const Matrix& world)
{
    const Vector2& window = camera->viewWindow;
    const Vector2& offset = camera->viewOffset;
    for (int k = 0; k < kFrustumCornerCount; ++k) {
        const float z = k < 4 ? camera->nearPlane : camera->farPlane;
        const float* signs = kCornerSigns[k % 4];
        // Camera-space corners with the same shear as the view matrix: none at z = 1, and for
        // offset x = 0.5 at z = 0.05 a shift of -0.475. The transform after the loop takes them to
        // world space in place.
        camera->frustumCorners[k] =
            Vector3{signs[0] * window.x - offset.x * (1.0f - z), signs[1] * window.y + offset.y * (1.0f - z), z};
    }
    Vector3TransformPoints(camera->frustumCorners, camera->frustumCorners, kFrustumCornerCount, &world);
}

void SetPlane(FrustumPlane* plane, const Vector3& normal, const Vector3& pointOnPlane)
{
    plane->normal = normal;
    plane->distance = Vector3Dot(normal, pointOnPlane);
    // The sign bit is tested rather than the value, so a component of -0.0 gives 0 although it
    // compares equal to zero.
    plane->positiveX = std::signbit(normal.x) ? 0 : 1;
    plane->positiveY = std::signbit(normal.y) ? 0 : 1;
    plane->positiveZ = std::signbit(normal.z) ? 0 : 1;
}

// The normalised cross product of two edges leaving the middle corner.
Vector3 SideNormal(const Vector3& from, const Vector3& middle, const Vector3& to)
{
    return Vector3NormalizedFast(Vector3Cross(Vector3Difference(from, middle), Vector3Difference(to, middle)));
}

void BuildPlanes(Camera* camera, const Matrix& world)
{
    const Vector3* c = camera->frustumCorners;
    FrustumPlane* planes = camera->frustumPlanes;
    SetPlane(&planes[kPlaneFar], world.at, c[4]);
    SetPlane(&planes[kPlaneNear], Vector3Scaled(world.at, -1.0f), c[0]);
    // The order of the edges decides which way the normal points. With right, up and at as x, y
    // and z and no offset in parallel projection, the edges here run along -z and -y, and their
    // cross product is -x, out of the frustum. Corner 1 lies on both the -right and +up sides and
    // corner 3 on the two opposite ones, so these two supply the points for the four side planes.
    const Vector3 minusRight = SideNormal(c[1], c[5], c[6]);
    const Vector3 plusUp = SideNormal(c[4], c[5], c[1]);
    SetPlane(&planes[kPlaneMinusRight], minusRight, c[1]);
    SetPlane(&planes[kPlanePlusUp], plusUp, c[1]);
    if (camera->projection == kCameraParallel) {
        // The opposite sides of a box are parallel.
        SetPlane(&planes[kPlanePlusRight], Vector3Scaled(minusRight, -1.0f), c[3]);
        SetPlane(&planes[kPlaneMinusUp], Vector3Scaled(plusUp, -1.0f), c[3]);
    } else {
        SetPlane(&planes[kPlanePlusRight], SideNormal(c[3], c[7], c[4]), c[3]);
        SetPlane(&planes[kPlaneMinusUp], SideNormal(c[6], c[7], c[3]), c[3]);
    }
}

}  // namespace

Camera* CameraSyncFrame(Camera* camera)
{
    Frame* frame = CameraGetFrame(camera);
    // Without a frame there is no world matrix, and the derived data keeps its previous values.
    if (!frame) {
        return camera;
    }
    const Matrix& world = *FrameGetWorldMatrix(frame);
    BuildViewMatrix(camera, world);
    if (camera->projection == kCameraParallel) {
        BuildParallelCorners(camera, world);
    } else {
        BuildPerspectiveCorners(camera, world);
    }
    BuildPlanes(camera, world);
    BoundingBoxCalculate(&camera->frustumBox, camera->frustumCorners, kFrustumCornerCount);
    return camera;
}

FrustumTestResult CameraFrustumTestSphere(const Camera* camera, const Sphere* sphere)
{
    FrustumTestResult result = kFrustumInside;
    // Distances are positive outside a plane. For radius 2, a distance of 3 ends the test as
    // outside, -1 marks the boundary and -2 still counts as inside. A boundary result does not end
    // the loop, because a later plane may yet put the sphere outside.
    for (const FrustumPlane& plane : camera->frustumPlanes) {
        const float distance = Vector3Dot(plane.normal, sphere->center) - plane.distance;
        if (distance > sphere->radius) {
            return kFrustumOutside;
        }
        if (distance > -sphere->radius) {
            result = kFrustumBoundary;
        }
    }
    return result;
}

}  // namespace ox
