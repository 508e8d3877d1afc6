#pragma once
// Small decorative models scattered over the terrain around the camera. The terrain is cut into square
// cells of 128 units; items live only in the 3 x 3 cells around the camera's cell. Crossing a cell border
// queues the row or column of cells newly reached, one of which is filled (75 items) per frame, and the
// cells left behind are emptied. Each item holds four copies of its model with falling opacity and draws
// the one for its distance from the camera; beyond a squared distance of 25000 it draws nothing.
//
// Model sets: six by terrain surface type ("data/models/clutter/clutter_terrain0.oxs" to "...5.oxs") and
// ten random ones ("clutter_terrainrandom0.oxs" to "...9.oxs"). A file that does not load leaves its set
// empty; an item that would use an empty set takes a random set that loaded, or is not placed.

#include "base/vectors.h"

#include <array>
#include <cstdint>
#include <list>

namespace ox {
struct Atomic;
struct Camera;
}  // namespace ox

namespace gd {

struct SClutterItem {
    static constexpr int kVariantCount = 4;

    float fCellX = 0.0f;
    float fCellZ = 0.0f;
    ox::Atomic* pCurrent = nullptr;
    std::int32_t iCurrentVariant = kVariantCount - 1;
    // Owned clones, all on one frame.
    std::array<ox::Atomic*, kVariantCount> apVariants{};
};

struct SClutterCell {
    float fX = 0.0f;
    float fZ = 0.0f;

    bool operator==(const SClutterCell& other) const { return fX == other.fX && fZ == other.fZ; }
};

class CTerrainClutter {
public:
    static constexpr int kTerrainSetCount = 6;
    static constexpr int kRandomSetCount = 10;
    static constexpr float kCellSize = 128.0f;
    static constexpr int kItemsPerCell = 75;
    static constexpr float kFadeOutDistanceSquared = 25000.0f;
    using SVariantSet = std::array<ox::Atomic*, SClutterItem::kVariantCount>;

    // The level's bounding box high corner: its x is the terrain's size from 0.
    explicit CTerrainClutter(const Vec3& high);
    ~CTerrainClutter();
    CTerrainClutter(const CTerrainClutter&) = delete;
    CTerrainClutter& operator=(const CTerrainClutter&) = delete;

    // Loads the sixteen sets afresh; a file that does not load leaves its set empty with one warning.
    void LoadAtomicGroups();
    // Per-frame placement and variant choice around the camera; nothing without a camera frame.
    void Update(ox::Camera* camera);
    // Draws the current variant of every item in the current camera's view through the fading callback.
    void Render();
    // Removes every item and gives up the sets; a second call does nothing more.
    void Release();
    // Removes every item and fills the nine cells around the cell at once.
    void ResetAt(const SClutterCell& cell);

    const std::list<SClutterItem>& GetItems() const { return m_items; }
    const std::list<SClutterCell>& GetPendingCells() const { return m_pendingCells; }
    SClutterCell GetCurrentCell() const { return {m_fCurrentCellX, m_fCurrentCellZ}; }
    std::int32_t GetCellsPerSide() const { return m_iCellsPerSide; }
    float GetTerrainSize() const { return m_fTerrainSize; }
    const SVariantSet& GetTerrainSet(int type) const { return m_terrainSets[type]; }
    const SVariantSet& GetRandomSet(int index) const { return m_randomSets[index]; }

private:
    void FillCell(float x, float z);
    void PlaceItem(float cellX, float cellZ, Vec2& fresh);
    const SVariantSet* ChooseSet(const Vec3& point) const;
    void RemoveFarItems();
    void RemoveAllItems();
    void UpdateVariants(const Vec3& camera);

    std::array<SVariantSet, kTerrainSetCount> m_terrainSets{};
    std::array<SVariantSet, kRandomSetCount> m_randomSets{};
    std::list<SClutterItem> m_items;
    float m_fCurrentCellX = 0.0f;
    float m_fCurrentCellZ = 0.0f;
    std::int32_t m_iCellsPerSide = 0;
    float m_fTerrainSize = 0.0f;
    std::list<SClutterCell> m_pendingCells;
    bool m_bFrontHalf = true;
    std::uint32_t m_uFrameCounter = 0;
};

}  // namespace gd
