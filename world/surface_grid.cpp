/*
 * Sizes, loads and samples the terrain's grid of points. The constructor allocates the arrays only
 * for a usable size, and a non-empty height array is the mark that the public lookups check before
 * indexing. Load fills the arrays in place; until then lookups read zeroed points. Smooth lookups
 * pass through LocateCell and blend four points, the others take one point from NearestPoint, and
 * both clamp their indices so that positions off the grid still read valid elements. TraceRay and
 * SpawnImpactEffect build on these lookups.
 */
#include "world/surface_grid.h"

#include "platform/win32/message_box.h"
#include "presentation/effects/effect_manager.h"
#include "world/level_archive_entry.h"
#include "world/world_entity.h"

#include <cmath>
#include <cstring>

namespace gd {

namespace {

// Bytes per sample point in the ".bin" entry: height, normal, surface type.
constexpr std::uint64_t kBytesPerPoint = 4 + 12 + 1;

bool IsUsableSize(std::int32_t cellsPerSide, float cellSize)
{
    // Written as a negated comparison so that a cell size that is not a number is refused too.
    if (cellsPerSide < 2 || !(cellSize > 0.0f)) {
        return false;
    }
    const std::uint64_t points = static_cast<std::uint64_t>(cellsPerSide) * static_cast<std::uint64_t>(cellsPerSide);
    // Load passes the byte count as 32 bits. A side of 15894 points still fits (4294527012 bytes),
    // 15895 does not.
    return points * kBytesPerPoint <= UINT32_MAX;
}

// An index rounded half to even (the processor's rounding) and kept within 0..highest.
std::int32_t ClampedIndex(float rounded, std::int32_t highest)
{
    // A value that is not a number fails this comparison as well and gives index 0.
    if (!(rounded > 0.0f)) {
        return 0;
    }
    // Compared before the cast, because converting a float beyond the integer range is undefined.
    // With a highest index of 8, 11 gives 8 and -3 gives 0.
    if (rounded >= static_cast<float>(highest)) {
        return highest;
    }
    return static_cast<std::int32_t>(rounded);
}

float ReadFloat(const std::uint8_t* bytes)
{
    // Built byte by byte, so neither the alignment of the data nor the machine's byte order
    // matters: 00 00 80 3F gives 0x3F800000, which is 1.0.
    const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                               static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void ReportLoadError(const std::string& text)
{
    // Goes to the debugger's output only; the caller learns of the failure from Load's result.
    OutputDebugStringA(("Error: " + text + "\n").c_str());
}

Vec3 Weighted(const Vec3& sum, const Vec3& v, float weight)
{
    return Vec3(sum.x + v.x * weight, sum.y + v.y * weight, sum.z + v.z * weight);
}

}  // namespace

// The world must already exist, as its level definition is read at once.
CSurfaceGrid::CSurfaceGrid() : CSurfaceGrid(GetWorld()->levelDef) {}

CSurfaceGrid::CSurfaceGrid(const SLevelDefinition& levelDef)
    : cellsPerSide(levelDef.iNumTerrainCells),
      cellSize(levelDef.fCellSize),
      extentX(levelDef.vHighWorldBBox.x),
      extentY(levelDef.vHighWorldBBox.y),
      extentZ(levelDef.vHighWorldBBox.z)
{
    if (!IsUsableSize(cellsPerSide, cellSize)) {
        return;
    }
    const std::size_t points = static_cast<std::size_t>(cellsPerSide) * static_cast<std::size_t>(cellsPerSide);
    heights.assign(points, 0.0f);
    normals.assign(points, Vec3());
    surfaceTypes.assign(points, 0);
    rowStart.resize(static_cast<std::size_t>(cellsPerSide));
    for (std::int32_t i = 0; i < cellsPerSide; ++i) {
        // Index of each row's first point: 0, 4, 8, 12 for 4 points per side. The size check keeps
        // the products within 32 bits.
        rowStart[static_cast<std::size_t>(i)] = i * cellsPerSide;
    }
}

bool CSurfaceGrid::HandleMessage(const SMessage&)
{
    return false;
}

bool CSurfaceGrid::Load(const std::string& archivePath)
{
    if (!IsUsable()) {
        ReportLoadError("the level script's terrain grid (" + std::to_string(cellsPerSide) +
                        " cells per side of size " + std::to_string(cellSize) +
                        ") is unusable: it needs at least 2 cells per side and a cell size above 0");
        return false;
    }
    const std::size_t points = heights.size();
    // A usable size keeps the grid's bytes within 32 bits.
    const auto needed = static_cast<std::uint32_t>(points * kBytesPerPoint);
    std::vector<std::uint8_t> data;
    if (!ReadLevelArchiveEntry(archivePath, ".bin", needed, data)) {
        ReportLoadError("cannot read the terrain grid of the level archive \"" + archivePath +
                        "\": the level script's grid needs an entry of at least " + std::to_string(needed) + " bytes");
        return false;
    }
    // The entry holds three whole blocks, one after the other. For 2 x 2 points the heights take
    // bytes 0 to 15, the normals 16 to 63 and the types 64 to 67, which makes 68 = 4 * 17.
    const std::uint8_t* normalBytes = data.data() + points * 4;
    const std::uint8_t* typeBytes = data.data() + points * 16;
    for (std::size_t i = 0; i < points; ++i) {
        heights[i] = ReadFloat(data.data() + i * 4);
        normals[i] = Vec3(ReadFloat(normalBytes + i * 12), ReadFloat(normalBytes + i * 12 + 4),
                          ReadFloat(normalBytes + i * 12 + 8));
        surfaceTypes[i] = typeBytes[i];
    }
    return true;
}

CSurfaceGrid::SCellLocation CSurfaceGrid::LocateCell(const Vec3& position) const
{
    const float gx = position.x / cellSize;
    const float gz = position.z / cellSize;
    // Taking off a half before rounding finds the cell's lower corner: with cells of 10, x = 37
    // gives 3.7, cell 3 and fraction 0.7. A tie may pick the cell before: 3.0 becomes cell 2 with
    // fraction 1, which is still point 3.
    const float roundedX = std::nearbyint(gx - 0.5f);
    const float roundedZ = std::nearbyint(gz - 0.5f);
    // The fractions come from the unclamped cell, so that off the grid the border cells are weighted.
    return {ClampedIndex(roundedX, cellsPerSide - 2), ClampedIndex(roundedZ, cellsPerSide - 2), gx - roundedX,
            gz - roundedZ};
}

bool CSurfaceGrid::Covers(const Vec3& position) const
{
    // N points span N - 1 cells: 5 points at 10 apart reach 40, edges included.
    const float extent = static_cast<float>(cellsPerSide - 1) * cellSize;
    return position.x >= 0.0f && position.x <= extent && position.z >= 0.0f && position.z <= extent;
}

float CSurfaceGrid::GetHeight(const Vec3& position) const
{
    Vec3 unused;
    return GetHeightAndNormal(position, unused);
}

Vec3 CSurfaceGrid::GetNormal(const Vec3& position) const
{
    Vec3 normal;
    GetHeightAndNormal(position, normal);
    return normal;
}

float CSurfaceGrid::GetHeightAndNormal(const Vec3& position, Vec3& normal) const
{
    normal = Vec3();
    if (!IsUsable()) {
        return 0.0f;
    }
    const SCellLocation cell = LocateCell(position);
    const std::size_t near = static_cast<std::size_t>(rowStart[static_cast<std::size_t>(cell.iz)] + cell.ix);
    const std::size_t far = static_cast<std::size_t>(rowStart[static_cast<std::size_t>(cell.iz) + 1] + cell.ix);
    const std::size_t points[4] = {near, near + 1, far, far + 1};
    // The weights add up to 1. Fractions 0.7 and 0.2 give 0.24, 0.56, 0.06 and 0.14, so heights
    // 10, 20, 10, 20 blend to 17.
    const float weights[4] = {(1 - cell.fx) * (1 - cell.fz), cell.fx * (1 - cell.fz), (1 - cell.fx) * cell.fz,
                              cell.fx * cell.fz};
    float height = 0.0f;
    for (int i = 0; i < 4; ++i) {
        height += weights[i] * heights[points[i]];
        normal = Weighted(normal, normals[points[i]], weights[i]);
    }
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // Blending unit normals that differ gives a shorter vector, hence the rescaling. A zero sum,
    // as on a grid not yet loaded, stays zero instead of being divided by zero.
    if (length > 0.0f) {
        normal = Vec3(normal.x / length, normal.y / length, normal.z / length);
    }
    return height;
}

std::size_t CSurfaceGrid::NearestPoint(const Vec3& position) const
{
    // Here the limit is N - 1, as this indexes points and not cells. With cells of 10, x = 37
    // reads point 4, and x = 25 is a tie that goes to the even point 2. Callers check IsUsable
    // first.
    const std::int32_t ix = ClampedIndex(std::nearbyint(position.x / cellSize), cellsPerSide - 1);
    const std::int32_t iz = ClampedIndex(std::nearbyint(position.z / cellSize), cellsPerSide - 1);
    return static_cast<std::size_t>(rowStart[static_cast<std::size_t>(iz)] + ix);
}

float CSurfaceGrid::GetCellHeight(const Vec3& position) const
{
    return IsUsable() ? heights[NearestPoint(position)] : 0.0f;
}

Vec3 CSurfaceGrid::GetCellNormal(const Vec3& position) const
{
    return IsUsable() ? normals[NearestPoint(position)] : Vec3();
}

std::uint8_t CSurfaceGrid::GetSurfaceType(const Vec3& position) const
{
    return IsUsable() ? surfaceTypes[NearestPoint(position)] : 0;
}

float CSurfaceGrid::TraceRay(const Vec3& origin, const Vec3& direction, float length, float step) const
{
    // Also keeps the division by the length below from meeting zero.
    if (!(length > 0.0f)) {
        return 1.0f;
    }
    // Counting the samples keeps the march finite whatever the step; a step that does not advance
    // looks at the origin only.
    const bool advances = step > 0.0f;
    for (std::uint64_t sample = 0;; ++sample) {
        // Multiplied afresh for each sample, so rounding errors do not add up along the ray.
        // Length 10 with step 4 samples 0, 4 and 8, and a hit at 8 returns 0.8.
        const float travelled = static_cast<float>(sample) * step;
        if (sample > 0 && (!advances || !(travelled < length))) {
            return 1.0f;
        }
        const Vec3 p(origin.x + direction.x * travelled, origin.y + direction.y * travelled,
                     origin.z + direction.z * travelled);
        // The limits are the level's bounding box, not the extent that Covers uses; height is not
        // limited.
        if (p.x > extentX || p.x < 0.0f || p.z > extentZ || p.z < 0.0f) {
            return 1.0f;
        }
        // A sample exactly on the surface is no hit, and an origin already below it returns 0. An
        // unusable grid acts as flat ground at height 0.
        if (GetHeight(p) > p.y) {
            return travelled / length;
        }
    }
}

void CSurfaceGrid::SpawnImpactEffect(const Vec3& position, int weaponEffect) const
{
    CEffectManager* const effects = GetEffectManager();
    if (!effects) {
        return;
    }
    switch (weaponEffect) {
    case 0:
    case 1:
    case 2:
        // Types 0 to 2 take the nearest point's normal, types 3 to 5 the blended one. The position
        // is used as given, without the lift that TakeHit adds.
        effects->SpawnHitEffect(position, 2, GetCellNormal(position));
        break;
    case 3:
    case 4:
        effects->SpawnEffectWithDirection("Effect_particle_laserdirt01", position, Vec3(), GetNormal(position));
        break;
    case 5:
        effects->SpawnEffectWithDirection("Effect_particle_exp02", position, Vec3(), GetNormal(position));
        break;
    case 6:
        effects->SpawnEffect("Effect_particle_exp04", position, Vec3());
        break;
    default:
        break;
    }
}

}  // namespace gd
