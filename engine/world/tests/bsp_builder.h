/*
 * A BspWorld describes the world as a flat list of nodes, and WriteBsp hands it to a BspWriter
 * that turns it into one world chunk. Bodies are built from the inside out: a chunk's header holds
 * the size of its body, so the children are finished as byte vectors before their parent is
 * wrapped around them. Node walks the tree by recursion from node 0, while the totals in the
 * world's struct come from a plain pass over the list. The two agree when each node in the list is
 * reached once from the root and plane nodes keep an empty sector. Nothing is checked or corrected
 * on the way, so a description that contradicts itself is written as it stands.
 */
#pragma once
// Writes ".bsp" world chunks byte by byte from a plain description, apart from the reader and the
// writer under test, so that tests, pictures and benchmarks read worlds whose every word they chose.
// Only the material list goes through the engine's own writer. Header-only: the headless tests, the
// picture tests and the benchmarks each build it.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/world/material.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"

namespace ox::test {

// Array lengths other than those of positions and triangles are not written. Normals, prelit
// colours and texture coordinates that the world's flags and sets call for need one entry per
// position, or a reader takes what follows them from the wrong offset.
struct BspSector {
    std::vector<Vector3> positions;
    std::vector<PackedNormal> normals;     // written with kGeometryNormals
    std::vector<std::uint32_t> prelit;     // RGBA bytes, written with kGeometryPrelit
    std::vector<TexCoords> texCoords[2];   // the first of them as many as the world has
    std::vector<WorldTriangle> triangles;  // material indexes relative to the base
    std::uint16_t materialBase = 0;
    // Written as given, never worked out from the positions.
    BoundingBox box{};
    std::vector<std::uint8_t> extension;  // the extension chunk's body
};

// A node of the tree; plane sectors name their children by index in the node list.
struct BspNode {
    // The default makes a node a leaf. For a plane, both left and right must be valid indexes,
    // since Node follows them unchecked and -1 would index far outside the list.
    std::int32_t type = kSectorTypeWorldSector;  // or a plane's axis offset
    float value = 0.0f;
    float leftValue = 0.0f;
    float rightValue = 0.0f;
    int left = -1;
    int right = -1;
    BspSector sector;
};

struct BspWorld {
    std::uint32_t flags = 0;  // geometry flags of the sectors
    std::int32_t sets = 0;
    Vector3 origin{0, 0, 0};
    BoundingBox box{};
    std::vector<Material*> materials;
    std::vector<BspNode> nodes;  // the root first
    // Stamped into the chunk headers built here, and it also picks the field order of the
    // triangles in SectorData. The material list comes from the engine's writer and does not
    // follow it.
    std::uint32_t version = kChunkWriteVersion;
    bool planeValues = true;  // the format word carries 0x40000000
    std::int32_t reserved = 0;
};

class BspWriter {
public:
    // Keeps a reference, so the world must outlive the writer; WriteBsp's writer lasts for one
    // expression.
    explicit BspWriter(const BspWorld& world) : m_world(world) {}

    // The order is fixed: struct, material list, root node, extension. The node list must not be
    // empty, because both WorldStruct and Node(0) read its first entry.
    std::vector<std::uint8_t> Write()
    {
        std::vector<std::uint8_t> body;
        Struct(&body, WorldStruct());
        Append(&body, MaterialListBytes());
        Append(&body, Node(0));
        Chunk(&body, kChunkExtension, {});
        std::vector<std::uint8_t> bytes;
        Chunk(&bytes, kChunkWorld, body);
        return bytes;
    }

private:
    void Word(std::vector<std::uint8_t>* out, std::uint32_t word) const
    {
        // Low byte first whatever the host's byte order: 0x36002 becomes 02 60 03 00.
        for (int shift = 0; shift < 32; shift += 8) {
            out->push_back(static_cast<std::uint8_t>(word >> shift));
        }
    }
    void Real(std::vector<std::uint8_t>* out, float value) const
    {
        std::uint32_t word;
        // Copies the bit pattern, so negative zero and NaN payloads reach the output unchanged.
        std::memcpy(&word, &value, 4);
        Word(out, word);
    }
    void Half(std::vector<std::uint8_t>* out, std::uint16_t half) const
    {
        out->push_back(static_cast<std::uint8_t>(half));
        out->push_back(static_cast<std::uint8_t>(half >> 8));
    }
    static void Append(std::vector<std::uint8_t>* out, const std::vector<std::uint8_t>& bytes)
    {
        out->insert(out->end(), bytes.begin(), bytes.end());
    }
    void Chunk(std::vector<std::uint8_t>* out, std::uint32_t type, const std::vector<std::uint8_t>& body) const
    {
        Word(out, type);
        // The size leaves out this 12-byte header but includes the whole headers of nested chunks.
        // An empty extension therefore takes 12 bytes with a size of 0.
        Word(out, static_cast<std::uint32_t>(body.size()));
        Word(out, ChunkLibraryStamp(m_world.version, kChunkWriteBuild));
        Append(out, body);
    }
    void Struct(std::vector<std::uint8_t>* out, const std::vector<std::uint8_t>& body) const
    {
        Chunk(out, kChunkStruct, body);
    }
    // Upper corner first, as the world's struct has it; SectorStruct writes the lower corner first
    // and so does not use this.
    void Box(std::vector<std::uint8_t>* out, const BoundingBox& box) const
    {
        for (const float value : {box.sup.x, box.sup.y, box.sup.z, box.inf.x, box.inf.y, box.inf.z}) {
            Real(out, value);
        }
    }

    // The body is 16 words, 64 bytes. A root plane with two leaf sectors gives a first word of 0,
    // then 1 plane and 2 sectors.
    std::vector<std::uint8_t> WorldStruct() const
    {
        std::int32_t triangles = 0;
        std::int32_t vertices = 0;
        std::int32_t planes = 0;
        for (const BspNode& node : m_world.nodes) {
            planes += node.type != kSectorTypeWorldSector ? 1 : 0;
            triangles += static_cast<std::int32_t>(node.sector.triangles.size());
            vertices += static_cast<std::int32_t>(node.sector.positions.size());
        }
        std::vector<std::uint8_t> out;
        Word(&out, m_world.nodes[0].type == kSectorTypeWorldSector ? 1 : 0);
        // The origin is stored negated, so the default 0 goes out as negative zero, 0x80000000.
        Real(&out, -m_world.origin.x);
        Real(&out, -m_world.origin.y);
        Real(&out, -m_world.origin.z);
        Word(&out, static_cast<std::uint32_t>(triangles));
        Word(&out, static_cast<std::uint32_t>(vertices));
        Word(&out, static_cast<std::uint32_t>(planes));
        Word(&out, static_cast<std::uint32_t>(static_cast<std::int32_t>(m_world.nodes.size()) - planes));
        Word(&out, static_cast<std::uint32_t>(m_world.reserved));
        // The set count sits from bit 16 up, so two sets add 0x20000; flags that already use those
        // bits would blend with it.
        Word(&out, m_world.flags | (static_cast<std::uint32_t>(m_world.sets) << 16) |
                       (m_world.planeValues ? 0x40000000u : 0u));
        Box(&out, m_world.box);
        return out;
    }

    std::vector<std::uint8_t> MaterialListBytes() const
    {
        MaterialList list;
        MaterialListInitialize(&list);
        for (Material* material : m_world.materials) {
            MaterialListAppendMaterial(&list, material);
        }
        // The stream starts with no buffer and hands back the one it wrote through memory when
        // closed. The bytes are copied out before MemoryFree releases it.
        StreamMemory memory{nullptr, 0};
        Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, &memory);
        MaterialListStreamWrite(&list, stream);
        StreamClose(stream, &memory);
        std::vector<std::uint8_t> bytes(memory.buffer, memory.buffer + memory.length);
        MemoryFree(memory.buffer);
        MaterialListDeinitialize(&list);
        return bytes;
    }

    // Returns the whole chunk of the node, with its subtree nested inside. The recursion ends at
    // world sectors, so a plane that leads back to itself would never finish.
    std::vector<std::uint8_t> Node(int index) const
    {
        const BspNode& node = m_world.nodes[static_cast<std::size_t>(index)];
        std::vector<std::uint8_t> body;
        std::vector<std::uint8_t> out;
        if (node.type != kSectorTypeWorldSector) {
            std::vector<std::uint8_t> record;
            Word(&record, static_cast<std::uint32_t>(node.type));
            Real(&record, node.value);
            // The record tells what kind each child is before the children follow, left then
            // right: 1 for a world sector, 0 for another plane.
            Word(&record, m_world.nodes[static_cast<std::size_t>(node.left)].type == kSectorTypeWorldSector ? 1 : 0);
            Word(&record, m_world.nodes[static_cast<std::size_t>(node.right)].type == kSectorTypeWorldSector ? 1 : 0);
            Real(&record, node.leftValue);
            Real(&record, node.rightValue);
            Struct(&body, record);
            Append(&body, Node(node.left));
            Append(&body, Node(node.right));
            Chunk(&out, kChunkPlaneSector, body);
            return out;
        }
        Struct(&body, SectorStruct(node.sector));
        Append(&body, SectorData(node.sector));
        Chunk(&body, kChunkExtension, node.sector.extension);
        Chunk(&out, kChunkAtomicSector, body);
        return out;
    }

    // Eleven words, 44 bytes. The counts are written even for native worlds, whose sector data is
    // left empty.
    std::vector<std::uint8_t> SectorStruct(const BspSector& sector) const
    {
        std::vector<std::uint8_t> out;
        Word(&out, sector.materialBase);
        Word(&out, static_cast<std::uint32_t>(sector.triangles.size()));
        Word(&out, static_cast<std::uint32_t>(sector.positions.size()));
        for (const float value : {sector.box.inf.x, sector.box.inf.y, sector.box.inf.z, sector.box.sup.x,
                                  sector.box.sup.y, sector.box.sup.z}) {
            Real(&out, value);
        }
        Word(&out, 0);
        Word(&out, 0);
        return out;
    }

    // The arrays the world's flags ask for; a sector may carry more than its world writes.
    std::vector<PackedNormal> Normals(const BspSector& sector) const
    {
        return (m_world.flags & kGeometryNormals) != 0 ? sector.normals : std::vector<PackedNormal>{};
    }
    std::vector<std::uint32_t> Prelit(const BspSector& sector) const
    {
        return (m_world.flags & kGeometryPrelit) != 0 ? sector.prelit : std::vector<std::uint32_t>{};
    }

    std::vector<std::uint8_t> SectorData(const BspSector& sector) const
    {
        std::vector<std::uint8_t> out;
        // A native world has no plain arrays or triangles here; whatever geometry it carries must
        // be in the sector's extension.
        if ((m_world.flags & kGeometryNative) != 0) {
            return out;
        }
        if (!sector.positions.empty()) {
            for (const Vector3& p : sector.positions) {
                Real(&out, p.x);
                Real(&out, p.y);
                Real(&out, p.z);
            }
            for (const PackedNormal& n : Normals(sector)) {
                // The casts keep the two's complement bits, so a component of -127 is written as
                // 0x81.
                const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(n.x), static_cast<std::uint8_t>(n.y),
                                               static_cast<std::uint8_t>(n.z), static_cast<std::uint8_t>(n.spare)};
                out.insert(out.end(), bytes, bytes + 4);
            }
            for (const std::uint32_t colour : Prelit(sector)) {
                // Copied in memory order, not through Word, so the bytes stay as the caller laid
                // them out.
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(&colour);
                out.insert(out.end(), bytes, bytes + 4);
            }
            // The bound of 2 keeps the index inside the sector's texCoords array.
            for (std::int32_t set = 0; set < m_world.sets && set < 2; ++set) {
                for (const TexCoords& uv : sector.texCoords[set]) {
                    Real(&out, uv.u);
                    Real(&out, uv.v);
                }
            }
        }
        // Versions below 0x36002 put the material index before the three vertices, later ones
        // after them. Triangle 0, 2, 1 of material 3 is written 3, 0, 2, 1 in the old order and 0,
        // 2, 1, 3 in the new; both take 8 bytes.
        const bool old = m_world.version < 0x36002;
        for (const WorldTriangle& t : sector.triangles) {
            if (old) {
                Half(&out, t.materialIndex);
            }
            Half(&out, t.vertices[0]);
            Half(&out, t.vertices[1]);
            Half(&out, t.vertices[2]);
            if (!old) {
                Half(&out, t.materialIndex);
            }
        }
        return out;
    }

    const BspWorld& m_world;
};

inline std::vector<std::uint8_t> WriteBsp(const BspWorld& world)
{
    return BspWriter(world).Write();
}

// A square of side size in the x-z plane at height y, from (x, z), as two triangles of the
// material, with texture coordinates 0 to 1 across it, normals up and the given prelit colour.
inline BspSector FlatSquare(float x, float z, float size, float y, std::uint16_t material, std::uint32_t rgba)
{
    BspSector sector;
    sector.positions = {{x, y, z}, {x + size, y, z}, {x, y, z + size}, {x + size, y, z + size}};
    sector.normals.assign(4, PackedNormal{0, 127, 0, 0});
    sector.prelit.assign(4, rgba);
    sector.texCoords[0] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    sector.texCoords[1] = sector.texCoords[0];
    // Both triangles wind so that the cross product of their edges points to +y, matching the
    // normals. The second shares the edge between corners 1 and 2.
    sector.triangles = {{{0, 2, 1}, material}, {{1, 2, 3}, material}};
    // The box has no height, and its corners are in order only when size is not negative.
    sector.box = BoundingBox{{x + size, y, z + size}, {x, y, z}};
    return sector;
}

}  // namespace ox::test
