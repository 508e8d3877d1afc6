#pragma once

#include "base/entity.h"
#include "base/vectors.h"
#include "world/level_definition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gd {

// The level's terrain as a square grid of sample points over the x-z plane, each with a height, a
// surface normal and a surface-type byte. Point (ix, iz) lies at x = ix * cellSize, z = iz * cellSize
// and is element iz * N + ix of each array. The size comes from the level script; a grid whose size
// cannot be used (fewer than 2 points per side, a cell size not above 0, or more points than a level
// archive entry can hold) keeps no points, refuses to load and answers every query with zeros.
class CSurfaceGrid : public CEntity {
public:
    // Sized from the world's level definition.
    CSurfaceGrid();
    explicit CSurfaceGrid(const SLevelDefinition& levelDef);

    // Answers no message.
    bool HandleMessage(const SMessage& message) override;

    // Fills the grid from the level archive's ".bin" entry: heights (float), normals (three floats),
    // surface types (one byte), N x N of each, little-endian. False, with the grid unchanged, when the
    // grid's size is unusable or the entry cannot be read or is too short.
    bool Load(const std::string& archivePath);

    bool IsUsable() const { return !heights.empty(); }
    // Whether the position's x and z lie on the grid.
    bool Covers(const Vec3& position) const;

    // Bilinear height and normal at the position's x and z; outside the grid from the border cells.
    float GetHeight(const Vec3& position) const;
    Vec3 GetNormal(const Vec3& position) const;
    float GetHeightAndNormal(const Vec3& position, Vec3& normal) const;

    // Values of the nearest sample point; positions off the grid read its nearest edge point.
    float GetCellHeight(const Vec3& position) const;
    Vec3 GetCellNormal(const Vec3& position) const;
    std::uint8_t GetSurfaceType(const Vec3& position) const;

    // Marches from the origin along the unit direction in steps; the fraction of the length travelled
    // before the first sample below the terrain, 1.0 when the ray stays above it or leaves the grid.
    float TraceRay(const Vec3& origin, const Vec3& direction, float length, float step) const;

    // The impact effect of a shot or missile of a weapon effect that hit the ground, through the effect
    // manager of the moment (none when it cannot be made).
    void SpawnImpactEffect(const Vec3& position, int weaponEffect) const;

    std::int32_t cellsPerSide = 0;
    float cellSize = 0.0f;
    float extentX = 0.0f;
    float extentY = 0.0f;
    float extentZ = 0.0f;
    std::vector<float> heights;
    std::vector<Vec3> normals;
    std::vector<std::uint8_t> surfaceTypes;
    std::vector<std::int32_t> rowStart;

private:
    struct SCellLocation {
        std::int32_t ix;
        std::int32_t iz;
        float fx;
        float fz;
    };

    SCellLocation LocateCell(const Vec3& position) const;
    std::size_t NearestPoint(const Vec3& position) const;
};

}  // namespace gd
