/*
 * Scatters randomly chosen models over the terrain cells around the camera and fades them with
 * distance. LoadAtomicGroups fills the sets that PlaceItem clones from, so it has to run before
 * cells are filled. ResetAt fills the block around a cell at once, while Update follows the
 * camera, removes items left behind and queues new cells, filling at most one per call. Update
 * also records the camera position that DrawFaded, the callback set on the loaded variants,
 * measures from during Render. An item's variants share one frame, and the item owns them all.
 */
#include "presentation/effects/terrain_clutter.h"

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "platform/crt/random.h"
#include "presentation/cameras/camera_neighbours.h"
#include "presentation/models/frame_rotation.h"
#include "presentation/models/group_atomics.h"
#include "presentation/models/model_manager.h"
#include "presentation/textures/texture_manager.h"
#include "skel/shell_report.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gd {

namespace {

constexpr const char* kClutterTextureFolder = "data/textures/clutter/";
constexpr std::uint8_t kVariantAlphas[SClutterItem::kVariantCount] = {255, 160, 90, 40};
constexpr float kVariantPerSquaredDistance = 0.00025f;
// Has to match CTerrainClutter::kCellSize: this one turns a camera position into a cell and the
// other a cell into coordinates, so a difference would put items beside the wrong cell.
constexpr std::int32_t kCellSizeWhole = 128;
constexpr int kFreshPointOdds = 4;
constexpr int kClusterSpread = 10;
// A drawn cluster offset outside the terrain is drawn again; after this many the fresh point is used.
constexpr int kClusterTries = 16;
constexpr int kRandomSetOdds = 3;
constexpr int kFullTurnDegrees = 360;
constexpr int kVariantsEveryFrames = 5;
// Cameras farther out than this are held here before their cell is taken, so that the truncation to a
// whole number stays defined; such a camera is far from every cell and fills none.
constexpr float kFarthestCamera = 1.0e9f;
// A box larger than this many cells a side is taken at this size.
constexpr float kMostCellsPerSide = 1048576.0f;

// The fade callback's view of the last update and the atomics' own drawing, shared by every clutter atomic.
Vec3 g_lastCameraPosition;
ox::AtomicRenderCallback g_drawAtomic = nullptr;

float SquaredDistance(const Vec3& a, const Vec3& b)
{
    const Vec3 d = a - b;
    return d.Dot(d);
}

// The limits are squared: 4000, 9000 and 16000 stand for about 63, 95 and 126 units. A distance
// exactly on a limit still gets the nearer, more opaque alpha.
std::uint8_t FadeAlpha(float squaredDistance)
{
    if (squaredDistance > 16000.0f) {
        return kVariantAlphas[3];
    }
    if (squaredDistance > 9000.0f) {
        return kVariantAlphas[2];
    }
    if (squaredDistance > 4000.0f) {
        return kVariantAlphas[1];
    }
    return kVariantAlphas[0];
}

ox::Atomic* DrawFaded(ox::Atomic* atomic)
{
    const float d = SquaredDistance(g_lastCameraPosition, GetFrameWorldPosition(ox::AtomicGetFrame(atomic)));
    // Negated so that a distance that is not a number is left undrawn too.
    if (!(d <= CTerrainClutter::kFadeOutDistanceSquared)) {
        return atomic;
    }
    ox::MaterialList& materials = atomic->geometry->materials;
    if (materials.count > 0 && materials.materials[0]) {
        materials.materials[0]->color.alpha = FadeAlpha(d);
    }
    return g_drawAtomic ? g_drawAtomic(atomic) : atomic;
}

ox::Material* PaintWhite(ox::Material* material, void* alpha)
{
    material->color = {255, 255, 255, *static_cast<const std::uint8_t*>(alpha)};
    return material;
}

// Whole-number cell of a coordinate, for a camera anywhere.
float CellOf(float coordinate)
{
    // The negated test also catches a coordinate that is not a number.
    if (!(coordinate > -kFarthestCamera)) {
        coordinate = -kFarthestCamera;
    }
    coordinate = std::min(coordinate, kFarthestCamera);
    // With whole-number division 300 gives cell 2, and -50 gives cell 0 rather than -1.
    return static_cast<float>(static_cast<std::int32_t>(coordinate) / kCellSizeWhole);
}

int RandomBelow(int bound)
{
    return crt::Random() % bound;
}

float FreshCoordinate(float cell)
{
    // With cells of 128 units, cell 2 yields whole coordinates from 256 to 383.
    return static_cast<float>(RandomBelow(kCellSizeWhole)) + CTerrainClutter::kCellSize * cell;
}

// Near the fresh point, inside [0, terrain size].
float ClusterCoordinate(float fresh, float terrainSize)
{
    // The offset is 0 to 9, so clusters grow towards higher coordinates. On a terrain of 1024 a
    // fresh 1020 accepts offsets up to 4 and draws again for 5 to 9.
    for (int attempt = 0; attempt < kClusterTries; ++attempt) {
        const float value = fresh + static_cast<float>(RandomBelow(kClusterSpread));
        if (value <= terrainSize && value >= 0.0f) {
            return value;
        }
    }
    return fresh;
}

// LoadSet leaves a set either complete or empty, so the first variant speaks for all of them.
bool HasAtomics(const CTerrainClutter::SVariantSet& set)
{
    return set[0] != nullptr;
}

void DestroySet(CTerrainClutter::SVariantSet& set)
{
    for (ox::Atomic*& variant : set) {
        if (variant) {
            ox::AtomicDestroy(variant);
            variant = nullptr;
        }
    }
}

void LoadSet(const std::string& fileName, CTerrainClutter::SVariantSet& set)
{
    // The file is loaded anew for each variant, so that painting one variant's materials with its
    // alpha leaves the others alone.
    for (int k = 0; k < SClutterItem::kVariantCount; ++k) {
        ox::AtomicGroup* group = CModelManager::LoadAtomicGroup(fileName);
        const std::vector<ox::Atomic*> atomics = group ? AtomicsOf(group) : std::vector<ox::Atomic*>();
        ox::Atomic* variant = atomics.empty() ? nullptr : ox::AtomicClone(atomics.front());
        if (group) {
            ox::AtomicGroupDestroy(group);
        }
        if (!variant || !variant->geometry) {
            if (variant) {
                ox::AtomicDestroy(variant);
            }
            // One failed variant empties the whole set, because PlaceItem clones every variant
            // without testing for null.
            DestroySet(set);
            ShellReportWarning(("Terrain clutter model did not load: " + fileName).c_str());
            return;
        }
        std::uint8_t alpha = kVariantAlphas[k];
        ox::GeometryForAllMaterials(variant->geometry, &PaintWhite, &alpha);
        variant->geometry->flags |= ox::kGeometryModulateMaterialColor;
        // Taken once, before the callback is replaced below; taken afterwards it would be
        // DrawFaded itself, which would then call itself without end.
        if (!g_drawAtomic) {
            g_drawAtomic = variant->renderCallback;
        }
        variant->renderCallback = &DrawFaded;
        set[k] = variant;
    }
}

std::string SetFileName(const char* stem, int index)
{
    return "data/models/clutter/" + std::string(stem) + std::to_string(index) + ".oxs";
}

}  // namespace

CTerrainClutter::CTerrainClutter(const Vec3& high)
{
    const float cells = high.x / kCellSize;
    // The side is measured along x and used for z as well. A size of 1000 with cells of 128 gives
    // 7 whole cells; a size that is zero, negative or not a number gives none, and FillCell then
    // refuses every cell.
    m_iCellsPerSide = cells > 0.0f ? static_cast<std::int32_t>(std::min(cells, kMostCellsPerSide)) : 0;
    m_fTerrainSize = high.x;
}

CTerrainClutter::~CTerrainClutter()
{
    Release();
}

void CTerrainClutter::LoadAtomicGroups()
{
    GetTextureManager().AddSearchPath(kClutterTextureFolder);
    for (int type = 0; type < kTerrainSetCount; ++type) {
        LoadSet(SetFileName("clutter_terrain", type), m_terrainSets[type]);
    }
    for (int index = 0; index < kRandomSetCount; ++index) {
        LoadSet(SetFileName("clutter_terrainrandom", index), m_randomSets[index]);
    }
}

const CTerrainClutter::SVariantSet* CTerrainClutter::ChooseSet(const Vec3& point) const
{
    const SVariantSet* set = nullptr;
    if (RandomBelow(kRandomSetOdds) == kRandomSetOdds - 1) {
        set = &m_randomSets[RandomBelow(kRandomSetCount)];
    } else {
        std::int32_t type = -1;
        // A surface type without a terrain set of its own takes a random set.
        if (GetCameraWorld().GetSurfaceType(point, &type) && type >= 0 && type < kTerrainSetCount) {
            set = &m_terrainSets[type];
        }
    }
    if (set && HasAtomics(*set)) {
        return set;
    }
    // The fallback starts at a random set and walks round once, passing over sets that did not
    // load; null means that none of them did.
    const int start = RandomBelow(kRandomSetCount);
    for (int step = 0; step < kRandomSetCount; ++step) {
        const SVariantSet& random = m_randomSets[(start + step) % kRandomSetCount];
        if (HasAtomics(random)) {
            return &random;
        }
    }
    return nullptr;
}

// Puts one item into a cell. The fresh point, with z in its y, is the cell's running cluster
// centre: about one item in four draws a new centre for itself and those after it, and the others
// land at most 9 units along each axis from the present one. An item keeps its cell even when the
// offset carries it across the border.
void CTerrainClutter::PlaceItem(float cellX, float cellZ, Vec2& fresh)
{
    Vec3 point;
    if (RandomBelow(kFreshPointOdds) == 0) {
        fresh = Vec2(FreshCoordinate(cellX), FreshCoordinate(cellZ));
        point = Vec3(fresh.x, 0.0f, fresh.y);
    } else {
        point.x = ClusterCoordinate(fresh.x, m_fTerrainSize);
        point.z = ClusterCoordinate(fresh.y, m_fTerrainSize);
    }
    float height = 0.0f;
    if (GetCameraWorld().GetGroundHeight(point, &height)) {
        point.y = height;
    }
    // Chosen before the frame is created, so that returning without a set leaves nothing to
    // destroy.
    const SVariantSet* set = ChooseSet(point);
    if (!set) {
        return;
    }
    ox::Frame* frame = ox::FrameCreate();
    SClutterItem item;
    item.fCellX = cellX;
    item.fCellZ = cellZ;
    for (int k = 0; k < SClutterItem::kVariantCount; ++k) {
        item.apVariants[k] = ox::AtomicClone((*set)[k]);
        ox::AtomicSetFrame(item.apVariants[k], frame);
    }
    const ox::Vector3 at{point.x, point.y, point.z};
    // The scale runs from 0.5 to 1.5; a draw at half the range gives 1.0.
    const float scale = static_cast<float>(crt::Random()) / static_cast<float>(crt::kRandMax) + 0.5f;
    const ox::Vector3 scales{scale, scale, scale};
    const ox::Vector3 up{0.0f, 1.0f, 0.0f};
    ox::FrameTranslate(frame, &at, ox::kCombineReplace);
    // Scale and turn are combined ahead of the translation, so they act about the item's own
    // origin and leave its position alone.
    ox::FrameScale(frame, &scales, ox::kCombinePreConcat);
    ox::FrameRotate(frame, &up, static_cast<float>(RandomBelow(kFullTurnDegrees)), ox::kCombinePreConcat);
    item.iCurrentVariant = SClutterItem::kVariantCount - 1;
    item.pCurrent = item.apVariants[item.iCurrentVariant];
    m_items.push_back(item);
}

void CTerrainClutter::FillCell(float x, float z)
{
    const auto cells = static_cast<float>(m_iCellsPerSide);
    // Callers pass neighbours of the current cell without checking them; those off the terrain are
    // dropped here.
    if (x < 0.0f || z < 0.0f || x >= cells || z >= cells) {
        return;
    }
    Vec2 fresh(FreshCoordinate(x), FreshCoordinate(z));
    for (int n = 0; n < kItemsPerCell; ++n) {
        PlaceItem(x, z, fresh);
    }
}

void CTerrainClutter::RemoveFarItems()
{
    for (auto item = m_items.begin(); item != m_items.end();) {
        // Keeps the 3 by 3 block around the current cell: at x 4, cells 3 to 5 stay. Callers
        // therefore store the new current cell before calling.
        if (std::fabs(item->fCellX - m_fCurrentCellX) <= 1.0f && std::fabs(item->fCellZ - m_fCurrentCellZ) <= 1.0f) {
            ++item;
            continue;
        }
        // Destroying an atomic unlinks it from its frame, which then goes empty.
        ox::Frame* frame = ox::AtomicGetFrame(item->apVariants[0]);
        for (ox::Atomic* variant : item->apVariants) {
            ox::AtomicDestroy(variant);
        }
        ox::FrameDestroy(frame);
        item = m_items.erase(item);
    }
}

void CTerrainClutter::RemoveAllItems()
{
    // Far from every cell: every item goes.
    m_fCurrentCellX = -5.0f;
    m_fCurrentCellZ = -5.0f;
    // FillCell admits no cell below 0, so each item lies at least 5 cells from -5 and fails the
    // distance test.
    RemoveFarItems();
}

void CTerrainClutter::Update(ox::Camera* camera)
{
    ox::Frame* cameraFrame = camera ? ox::CameraGetFrame(camera) : nullptr;
    if (!cameraFrame) {
        return;
    }
    const Vec3 position = GetFrameWorldPosition(cameraFrame);
    const float x = CellOf(position.x);
    const float z = CellOf(position.z);
    if (x == m_fCurrentCellX && z == m_fCurrentCellZ) {
        if (!m_pendingCells.empty()) {
            // Taking one cell per call spreads the cost of cloning its items over several updates.
            const SClutterCell cell = m_pendingCells.front();
            m_pendingCells.pop_front();
            FillCell(cell.fX, cell.fZ);
        }
    } else if (x == m_fCurrentCellX) {
        // The row queued lies ahead of the movement: going from z 4 to 5 shifts the kept block
        // from rows 3 to 5 to rows 4 to 6, so row 6 is the new one.
        const float nextZ = z < m_fCurrentCellZ ? z - 1.0f : z + 1.0f;
        m_fCurrentCellZ = z;
        RemoveFarItems();
        m_pendingCells.push_back({x, nextZ});
        m_pendingCells.push_back({x + 1.0f, nextZ});
        m_pendingCells.push_back({x - 1.0f, nextZ});
    } else {
        const float nextX = x < m_fCurrentCellX ? x - 1.0f : x + 1.0f;
        m_fCurrentCellX = x;
        m_fCurrentCellZ = z;
        RemoveFarItems();
        m_pendingCells.push_back({nextX, z});
        m_pendingCells.push_back({nextX, z + 1.0f});
        m_pendingCells.push_back({nextX, z - 1.0f});
    }
    g_lastCameraPosition = position;
    ++m_uFrameCounter;
    if (m_uFrameCounter % kVariantsEveryFrames != 0) {
        UpdateVariants(position);
    }
}

void CTerrainClutter::UpdateVariants(const Vec3& camera)
{
    // Each call measures only half of the items, by turns from the front and from the back, to
    // spread the work.
    const std::size_t half = m_items.size() / 2;
    if (half == 0) {
        return;
    }
    const auto choose = [&camera](SClutterItem& item) {
        const float scaled = SquaredDistance(camera, GetFrameWorldPosition(ox::AtomicGetFrame(item.pCurrent))) *
                             kVariantPerSquaredDistance;
        // Capped before truncation, so that a far or broken distance stays a whole number in range.
        const float capped = scaled < static_cast<float>(SClutterItem::kVariantCount - 1)
                                 ? scaled
                                 : static_cast<float>(SClutterItem::kVariantCount - 1);
        // A squared distance of 9000 scales to 2.25 and picks variant 2.
        const auto index = static_cast<std::int32_t>(capped);
        if (index != item.iCurrentVariant) {
            item.iCurrentVariant = index;
            item.pCurrent = item.apVariants[index];
        }
    };
    if (m_bFrontHalf) {
        std::for_each_n(m_items.begin(), half, choose);
    } else {
        std::for_each_n(m_items.rbegin(), half, choose);
    }
    m_bFrontHalf = !m_bFrontHalf;
}

void CTerrainClutter::Render()
{
    // An item wholly outside the view would leave no pixel: it is not sent at all.
    const ox::Camera* camera = ox::engineInstance ? ox::engineInstance->currentCamera : nullptr;
    for (const SClutterItem& item : m_items) {
        if (!camera || ox::CameraFrustumTestSphere(camera, ox::AtomicGetWorldBoundingSphere(item.pCurrent)) !=
                           ox::kFrustumOutside) {
            item.pCurrent->renderCallback(item.pCurrent);
        }
    }
}

void CTerrainClutter::ResetAt(const SClutterCell& cell)
{
    // RemoveAllItems overwrites the current cell, so the new one is stored after it. The queue is
    // dropped as well, since its cells belong to the former place.
    RemoveAllItems();
    m_pendingCells.clear();
    m_fCurrentCellX = cell.fX;
    m_fCurrentCellZ = cell.fZ;
    for (float dz = -1.0f; dz <= 1.0f; dz += 1.0f) {
        for (float dx = -1.0f; dx <= 1.0f; dx += 1.0f) {
            FillCell(cell.fX + dx, cell.fZ + dz);
        }
    }
}

void CTerrainClutter::Release()
{
    // The placed items go before the sets they were cloned from. With the sets empty, ChooseSet
    // finds nothing until LoadAtomicGroups runs again.
    RemoveAllItems();
    for (SVariantSet& set : m_terrainSets) {
        DestroySet(set);
    }
    for (SVariantSet& set : m_randomSets) {
        DestroySet(set);
    }
    m_items.clear();
    m_pendingCells.clear();
}

}  // namespace gd
