#pragma once
// The object free list's bare records, for moving objects between records and scene blocks: a
// record holds whatever is copied into it, and freeing it releases nothing the object holds.

#include <cstdint>

namespace ox {

struct Object2D;

Object2D* Object2DRecordAlloc();
void Object2DRecordFree(Object2D* record);

// An object of the kind with its defaults but none of the parts its kind owns (shape data, hit path,
// text brush): a reader gives them. Null with the engine error set when memory ran out.
Object2D* Object2DCreateForReading(std::int32_t kind);
// Room for the scene to hold count children without growing again; false when memory ran out.
bool Scene2DReserveChildren(Object2D* scene, std::int32_t count);

}  // namespace ox
