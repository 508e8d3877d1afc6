/*
 * Routes the user-data words of vertices and triangles through one process-wide table of caller
 * functions. Copying and interpolating answer null when the function is absent, while handing a
 * word over gives it up, so the builder must not use or destroy it afterwards.
 */
#include "engine/worldbuilder/world_import_user_data.h"

namespace ox {

namespace {

WorldImportUserDataCallbacks installed{};

}  // namespace

void WorldImportSetUserDataCallbacks(const WorldImportUserDataCallbacks* callbacks)
{
    // The record is copied, so the caller's own need not outlive the call.
    installed = callbacks ? *callbacks : WorldImportUserDataCallbacks{};
}

const WorldImportUserDataCallbacks& WorldImportGetUserDataCallbacks()
{
    return installed;
}

void* WorldImportCopyVertexData(void* data)
{
    return data && installed.copyVertexData ? installed.copyVertexData(data) : nullptr;
}

void WorldImportDestroyVertexData(void* data)
{
    if (data && installed.destroyVertexData) {
        installed.destroyVertexData(data);
    }
}

void* WorldImportInterpolateVertexData(void* a, void* b, float t)
{
    // One word is enough for a call, so the function must cope with a null a or b.
    return (a || b) && installed.interpolateVertexData ? installed.interpolateVertexData(a, b, t) : nullptr;
}

void WorldImportHandVertexData(void* data, WorldSector* sector, std::int32_t vertex)
{
    if (!data) {
        return;
    }
    if (installed.vertexDataToSector) {
        installed.vertexDataToSector(data, sector, vertex);
    } else {
        // No sector function takes the word, so its last holder destroys it here.
        WorldImportDestroyVertexData(data);
    }
}

void* WorldImportCopyTriangleData(void* data)
{
    return data && installed.copyTriangleData ? installed.copyTriangleData(data) : nullptr;
}

void WorldImportDestroyTriangleData(void* data)
{
    if (data && installed.destroyTriangleData) {
        installed.destroyTriangleData(data);
    }
}

void WorldImportHandTriangleData(void* data, WorldSector* sector, std::int32_t triangle)
{
    if (!data) {
        return;
    }
    if (installed.triangleDataToSector) {
        installed.triangleDataToSector(data, sector, triangle);
    } else {
        WorldImportDestroyTriangleData(data);
    }
}

}  // namespace ox
