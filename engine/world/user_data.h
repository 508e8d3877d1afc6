#pragma once
// User data (plug-in 0x11f): named arrays of integers, reals or texts on geometry, world sectors,
// frames, cameras, lights, materials and textures, written by the tools that make model and world
// files and read by the game. Each kind keeps a record list in its plug-in area; the arrays travel
// as a sub-chunk of the object's extension chunk, each element 4 bytes in the stream whatever a text
// reference takes in memory.
//
// Indices are checked: an array index outside the list answers null, an element index outside the
// array answers 0 (null for texts) and a setter given one does nothing.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

struct Camera;
struct Frame;
struct Geometry;
struct Light;
struct Material;
struct Texture;
struct WorldSector;

constexpr std::uint32_t kPluginIdUserData = 0x11F;

enum UserDataFormat : std::int32_t {
    kUserDataFree = 0,  // a record whose array was removed
    kUserDataInt = 1,
    kUserDataReal = 2,
    kUserDataString = 3,
};

struct UserDataArray {
    char* name;  // may be null
    std::int32_t format;
    std::int32_t elementCount;
    void* data;  // elementCount integers, reals or text pointers; null for a free record
};

// The plug-in area of each of the seven kinds.
struct UserDataExtension {
    std::int32_t arrayCount;  // records, free ones included
    UserDataArray* arrays;
};

// Registers the plug-in and its area and stream functions on the seven kinds; 0 when any failed.
int UserDataPluginAttach();

// The shared operations on an area: the index of the array, or -1 (the record stays free).
std::int32_t UserDataAddArray(UserDataExtension* extension, const char* name, std::int32_t format,
                              std::int32_t elementCount);
// Frees the array and moves the later records down; the cleared record ends the list for reuse.
UserDataExtension* UserDataRemoveArray(UserDataExtension* extension, std::int32_t index);
std::int32_t UserDataGetArrayCount(const UserDataExtension* extension);
UserDataArray* UserDataGetArray(const UserDataExtension* extension, std::int32_t index);

// Bytes an element takes in the stream: 4 for formats 1 to 3 (a text as its reference), else 0.
std::int32_t UserDataFormatGetElementSize(std::int32_t format);

const char* UserDataArrayGetName(const UserDataArray* array);
std::int32_t UserDataArrayGetFormat(const UserDataArray* array);
std::int32_t UserDataArrayGetElementCount(const UserDataArray* array);
std::int32_t UserDataArrayGetInt(const UserDataArray* array, std::int32_t index);
float UserDataArrayGetReal(const UserDataArray* array, std::int32_t index);
const char* UserDataArrayGetString(const UserDataArray* array, std::int32_t index);
void UserDataArraySetInt(UserDataArray* array, std::int32_t index, std::int32_t value);
void UserDataArraySetReal(UserDataArray* array, std::int32_t index, float value);
// Frees the old text and keeps a copy of the new one (or null).
void UserDataArraySetString(UserDataArray* array, std::int32_t index, const char* text);

// The four functions of each kind, over its area.
std::int32_t GeometryAddUserDataArray(Geometry* geometry, const char* name, std::int32_t format,
                                      std::int32_t elementCount);
Geometry* GeometryRemoveUserDataArray(Geometry* geometry, std::int32_t index);
std::int32_t GeometryGetUserDataArrayCount(const Geometry* geometry);
UserDataArray* GeometryGetUserDataArray(const Geometry* geometry, std::int32_t index);

std::int32_t WorldSectorAddUserDataArray(WorldSector* sector, const char* name, std::int32_t format,
                                         std::int32_t elementCount);
WorldSector* WorldSectorRemoveUserDataArray(WorldSector* sector, std::int32_t index);
std::int32_t WorldSectorGetUserDataArrayCount(const WorldSector* sector);
UserDataArray* WorldSectorGetUserDataArray(const WorldSector* sector, std::int32_t index);

std::int32_t FrameAddUserDataArray(Frame* frame, const char* name, std::int32_t format, std::int32_t elementCount);
Frame* FrameRemoveUserDataArray(Frame* frame, std::int32_t index);
std::int32_t FrameGetUserDataArrayCount(const Frame* frame);
UserDataArray* FrameGetUserDataArray(const Frame* frame, std::int32_t index);

std::int32_t CameraAddUserDataArray(Camera* camera, const char* name, std::int32_t format, std::int32_t elementCount);
Camera* CameraRemoveUserDataArray(Camera* camera, std::int32_t index);
std::int32_t CameraGetUserDataArrayCount(const Camera* camera);
UserDataArray* CameraGetUserDataArray(const Camera* camera, std::int32_t index);

std::int32_t LightAddUserDataArray(Light* light, const char* name, std::int32_t format, std::int32_t elementCount);
Light* LightRemoveUserDataArray(Light* light, std::int32_t index);
std::int32_t LightGetUserDataArrayCount(const Light* light);
UserDataArray* LightGetUserDataArray(const Light* light, std::int32_t index);

std::int32_t MaterialAddUserDataArray(Material* material, const char* name, std::int32_t format,
                                      std::int32_t elementCount);
Material* MaterialRemoveUserDataArray(Material* material, std::int32_t index);
std::int32_t MaterialGetUserDataArrayCount(const Material* material);
UserDataArray* MaterialGetUserDataArray(const Material* material, std::int32_t index);

std::int32_t TextureAddUserDataArray(Texture* texture, const char* name, std::int32_t format,
                                     std::int32_t elementCount);
Texture* TextureRemoveUserDataArray(Texture* texture, std::int32_t index);
std::int32_t TextureGetUserDataArrayCount(const Texture* texture);
UserDataArray* TextureGetUserDataArray(const Texture* texture, std::int32_t index);

// The sub-chunk's functions on an area, as every kind registers them.
Stream* UserDataStreamRead(Stream* stream, std::int32_t length, void* object, std::int32_t offset, std::int32_t size);
Stream* UserDataStreamWrite(Stream* stream, std::int32_t length, const void* object, std::int32_t offset,
                            std::int32_t size);
std::int32_t UserDataStreamGetSize(const void* object, std::int32_t offset, std::int32_t size);

// Frees every array of the area and leaves it empty.
void UserDataExtensionClear(UserDataExtension* extension);

}  // namespace ox
