/*
 * Keeps an atomic's bounding spheres current on demand, using two stale flags.
 * AtomicInterpolateBoundingSphere derives the local sphere from the geometry's morph targets,
 * clears the local flag and raises the world one. AtomicGetWorldBoundingSphere runs that step when
 * the local flag is set, then carries the result through the frame's world matrix and caches it in
 * the atomic.
 */
#include <algorithm>

#include "engine/core/vector.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"

namespace ox {

namespace {

float LengthSquared(const Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

}  // namespace

Atomic* AtomicInterpolateBoundingSphere(Atomic* atomic)
{
    const Geometry* geometry = atomic->geometry;
    // Without a geometry the local flag stays set, so the next query tries again.
    if (!geometry) {
        return atomic;
    }
    const Interpolator& in = atomic->interpolator;
    const std::int32_t count = geometry->morphTargetCount;
    const bool inRange = in.startMorphTarget < count && in.endMorphTarget < count;
    if (in.startMorphTarget != in.endMorphTarget && inRange) {
        const Sphere& start = geometry->morphTargets[in.startMorphTarget].boundingSphere;
        const Sphere& end = geometry->morphTargets[in.endMorphTarget].boundingSphere;
        // A position of 0.25 with a recipTime of 2 gives c = 0.5, so radii of 2 and 4 blend to 3.
        const float c = in.position * in.recipTime;
        atomic->localSphere = Sphere{Vector3{start.center.x + c * (end.center.x - start.center.x),
                                             start.center.y + c * (end.center.y - start.center.y),
                                             start.center.z + c * (end.center.z - start.center.z)},
                                     start.radius + c * (end.radius - start.radius)};
    } else {
        // Equal targets need no blend; with a count of 3, an end target of 5 fails the range test
        // and selects target 0.
        atomic->localSphere = geometry->morphTargets[inRange ? in.startMorphTarget : 0].boundingSphere;
    }
    atomic->interpolator.flags &= ~kInterpolatorLocalSphereStale;
    atomic->object.header.privateFlags |= kAtomicWorldSphereStale;
    return atomic;
}

const Sphere* AtomicGetWorldBoundingSphere(Atomic* atomic)
{
    if ((atomic->interpolator.flags & kInterpolatorLocalSphereStale) != 0) {
        AtomicInterpolateBoundingSphere(atomic);
    }
    Frame* frame = AtomicGetFrame(atomic);
    // Must be read after the interpolation above, which may have just raised this flag.
    const bool stale = (atomic->object.header.privateFlags & kAtomicWorldSphereStale) != 0;
    if (!frame) {
        atomic->worldSphere = atomic->localSphere;
    } else if (stale || FrameIsHierarchyDirty(frame)) {
        const Matrix* matrix = FrameGetWorldMatrix(frame);
        Vector3TransformPoint(&atomic->worldSphere.center, &atomic->localSphere.center, matrix);
        if ((matrix->flags & kMatrixFlagOrthonormal) == kMatrixFlagOrthonormal) {
            atomic->worldSphere.radius = atomic->localSphere.radius;
        } else {
            // Comparing squares leaves a single root to take: axis lengths 3, 1 and 1 give 9, so a
            // local radius of 2 becomes 6.
            const float largest =
                std::max({LengthSquared(matrix->right), LengthSquared(matrix->up), LengthSquared(matrix->at)});
            atomic->worldSphere.radius = atomic->localSphere.radius * VectorSqrt(largest);
        }
    }
    atomic->object.header.privateFlags &= static_cast<std::uint8_t>(~kAtomicWorldSphereStale);
    return &atomic->worldSphere;
}

}  // namespace ox
