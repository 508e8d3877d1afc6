#pragma once

#include <ode/ode.h>

// The level's ground as a geom class of the physics' own: a square height field over x and z from 0
// to its side length, cut into cells of side / cells-per-side, each cell split into two triangles along
// its diagonal from node (i + 1, j) to node (i, j + 1). Heights come from a callback asked on demand
// for any (x, z) a cell corner or a box centre can take (nodes up to (cells per side + 1) x cell length
// included); no copy of them is kept. The terrain meets spheres, boxes, capsules and rays through
// ODE's own plane and ray colliders and point depths; every other class gets no contacts from it (a
// transform meets it through the geom it carries). Its contacts name the terrain as geom 1.
//
// The terrain is not placeable in use: it lies where its heights say, whatever its position.
// ODE forgets user classes when it closes, so the class is registered again after every opening.
namespace gd {

using dTerrainHeightCallback = dReal (*)(void* userData, dReal x, dReal z);

// The class number ODE gave the terrain at its last registration.
extern int dTerrainCallbackClass;

// Registers the class with the ODE that has just been opened.
void dRegisterTerrainCallbackClass();

// A terrain over [0, vLength] in x and z with nNumNodesPerSide cells per side and vertical bounds from
// minHeight to maxHeight, in the space (or none); its heights are 0 until a callback is set. Geoms
// wholly outside the bounds are never paired with it. A side length not above 0 or fewer than one cell
// per side is a failed assertion, reported through ODE's debug handler.
dGeomID dCreateTerrainCallback(dSpaceID space, dReal minHeight, dReal maxHeight, dReal vLength, int nNumNodesPerSide);

// Every height from now on comes from the callback, which is given the terrain's user data.
void dGeomTerrainCallbackSetCallback(dGeomID terrain, dTerrainHeightCallback callback);

dReal dGeomTerrainCallbackGetHeight(dGeomID terrain, dReal x, dReal z);
// The height at (x, z) minus y: positive below the surface.
dReal dGeomTerrainCallbackPointDepth(dGeomID terrain, dReal x, dReal y, dReal z);

// ODE's collider for the terrain (geom 1) against a sphere, box, capsule or ray (geom 2); at most the
// low 16 bits of the flags of contacts, at least one.
int dCollideTerrainCallback(dGeomID terrain, dGeomID other, int flags, dContactGeom* contacts, int skip);

}  // namespace gd
