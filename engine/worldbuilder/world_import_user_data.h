#pragma once
// The caller's functions for the user-data words of import vertices and triangles, one set for the
// process. Every function is optional. A word has one holder at a time: where the builder needs a
// second holder it asks the copy function (without one the second holder gets null), and a word
// whose holder goes away is destroyed (without a destroy function it is dropped). A word handed to a
// world sector belongs to the sector's function from then on.

#include <cstdint>

namespace ox {

struct WorldSector;

struct WorldImportUserDataCallbacks {
    void (*destroyVertexData)(void* data);
    void* (*copyVertexData)(void* data);
    // The word of a vertex made at parameter t on the edge from a to b.
    void* (*interpolateVertexData)(void* a, void* b, float t);
    void (*vertexDataToSector)(void* data, WorldSector* sector, std::int32_t vertex);
    void (*destroyTriangleData)(void* data);
    void* (*copyTriangleData)(void* data);
    void (*triangleDataToSector)(void* data, WorldSector* sector, std::int32_t triangle);
};

// Null removes them all.
void WorldImportSetUserDataCallbacks(const WorldImportUserDataCallbacks* callbacks);
const WorldImportUserDataCallbacks& WorldImportGetUserDataCallbacks();

// Through the installed functions; a null word stays null and costs no call.
void* WorldImportCopyVertexData(void* data);
void WorldImportDestroyVertexData(void* data);
void* WorldImportInterpolateVertexData(void* a, void* b, float t);
void WorldImportHandVertexData(void* data, WorldSector* sector, std::int32_t vertex);
void* WorldImportCopyTriangleData(void* data);
void WorldImportDestroyTriangleData(void* data);
void WorldImportHandTriangleData(void* data, WorldSector* sector, std::int32_t triangle);

}  // namespace ox
