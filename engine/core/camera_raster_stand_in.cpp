/*
 * Keeps one pointer to the caller's table, not a copy, so the table must outlive its installation.
 */
#include "engine/core/camera_raster_stand_in.h"

namespace ox {

namespace {

const CameraRasterAccess* installed = nullptr;

}  // namespace

void CameraSetRasterAccess(const CameraRasterAccess* access)
{
    installed = access;
}

const CameraRasterAccess* CameraGetRasterAccess()
{
    return installed;
}

}  // namespace ox
