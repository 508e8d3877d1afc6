#include "physics/geom_transform.h"

// The transform calls are deprecated in ODE's headers but kept by the library.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace gd {

dGeomID CreateGeomTransform(dSpaceID space)
{
    const dGeomID transform = dCreateGeomTransform(space);
    dGeomTransformSetCleanup(transform, 1);
    return transform;
}

void SetTransformedGeom(dGeomID transform, dGeomID geom)
{
    dGeomTransformSetGeom(transform, geom);
}

dGeomID GetTransformedGeom(dGeomID transform)
{
    return dGeomTransformGetGeom(transform);
}

}  // namespace gd
