#pragma once
// The object free list's bare records, for moving objects between records and scene blocks: a
// record holds whatever is copied into it, and freeing it releases nothing the object holds.

namespace ox {

struct Object2D;

Object2D* Object2DRecordAlloc();
void Object2DRecordFree(Object2D* record);

}  // namespace ox
