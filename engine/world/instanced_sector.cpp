// The instance callback of world sectors: one managed stream laid out from the current world's
// flags and filled from the sector's arrays.
#include "engine/core/engine_instance.h"
#include "engine/world/all_in_one.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/instance_layout.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/vertex_elements.h"
#include "engine/world/vertex_tangents.h"
#include "engine/world/world.h"

namespace ox {

namespace {

// Elements are chosen by the world's format flags and the sector's dynamic parts, not by which
// arrays the sector holds. FillSector therefore tests the optional arrays for null itself.
void LayOut(const World* world, const WorldSector* sector, InstanceLayout* layout)
{
    InstanceLayoutAdd(layout, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, kPartPositions);
    if ((world->format & kGeometryNormals) != 0) {
        InstanceLayoutAdd(layout, 0, InstanceNormalType(), D3DDECLUSAGE_NORMAL, 0, kPartNormals);
    }
    if ((world->format & kGeometryPrelit) != 0) {
        InstanceLayoutAdd(layout, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, kPartPrelit);
    }
    // Set 0 is laid out for either texture flag, so a world with only kGeometryTextured2 set still
    // gets both sets, with usage indices 0 and 1.
    if ((world->format & (kGeometryTextured | kGeometryTextured2)) != 0) {
        InstanceLayoutAdd(layout, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0, kPartFirstTexCoords);
    }
    if ((world->format & kGeometryTextured2) != 0) {
        // The part bit of the second set is the one directly above that of the first.
        InstanceLayoutAdd(layout, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1, kPartFirstTexCoords << 1);
    }
    if ((WorldSectorGetDynamicParts(sector) & kPartTangents) != 0) {
        InstanceLayoutAdd(layout, 0, InstanceNormalType(), D3DDECLUSAGE_TANGENT, 0, 0);
    }
}

// Fills the interleaved stream one element at a time, each writer starting at the element's offset
// and stepping by the stride. An element whose source array is null is skipped, and its bytes are
// not written here.
void FillSector(const WorldSector* sector, InstancedGeometry* record, const InstanceLayout& layout, std::uint8_t* base)
{
    const std::uint32_t stride = record->streams[0].stride;
    const std::uint32_t count = sector->vertexCount;
    for (std::uint32_t i = 0; i < layout.count; ++i) {
        const D3DVERTEXELEMENT9& element = layout.elements[i];
        std::uint8_t* at = base + element.Offset;
        switch (element.Usage) {
        case D3DDECLUSAGE_POSITION:
            VertexElementsWriteVectors(element.Type, at, sector->positions, count, stride);
            break;
        case D3DDECLUSAGE_NORMAL:
            if (sector->normals) {
                VertexElementsWritePackedNormals(element.Type, at, sector->normals, count, stride);
            }
            break;
        case D3DDECLUSAGE_TEXCOORD:
            // The usage index doubles as the array index, which works because LayOut numbers the
            // sets 0 and 1.
            if (sector->texCoords[element.UsageIndex]) {
                VertexElementsWriteTexCoords(element.Type, at, sector->texCoords[element.UsageIndex], count, stride);
            }
            break;
        case D3DDECLUSAGE_TANGENT: {
            // Tangents follow the second texture-coordinate set when the sector has one, otherwise
            // the first. With neither set, no tangents are generated.
            const TexCoords* set = sector->texCoords[1] ? sector->texCoords[1] : sector->texCoords[0];
            if (set) {
                VertexTangentsGenerate(element.Type, at, sector->positions, nullptr, sector->normals, set, record,
                                       stride);
            }
            break;
        }
        default:
            break;
        }
    }
    MeshDraw* meshes = InstancedGeometryMeshes(record);
    // The switch above passes over colours because they are written mesh by mesh, which gives each
    // mesh its own vertexAlpha.
    const D3DVERTEXELEMENT9* color = InstanceLayoutFind(&layout, D3DDECLUSAGE_COLOR, 0);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        // Both pointers step to the mesh's first vertex: with a stride of 36 and minVertex 100,
        // writing starts 3600 bytes past the colour offset. Without a colour element or a prelit
        // array the writer is not called and the flag is 0.
        meshes[m].vertexAlpha =
            color && sector->prelitColors &&
                    VertexColorsWrite(base + color->Offset + stride * meshes[m].minVertex,
                                      sector->prelitColors + meshes[m].minVertex, meshes[m].vertexRange, stride)
                ? 1u
                : 0u;
    }
}

}  // namespace

int WorldSectorAllInOneInstance(void* object, InstancedGeometry* record, int)
{
    auto* sector = static_cast<WorldSector*>(object);
    const World* world = engineInstance->currentWorld;
    // Tested before the old streams are released, so this early return leaves the record as it
    // was.
    if (!world || !sector->positions) {
        return 0;
    }
    InstancedGeometryReleaseStreams(record);
    record->vertexCount = sector->vertexCount;
    InstanceLayout layout{};
    LayOut(world, sector, &layout);
    VertexStream& stream = record->streams[0];
    // The stride must be in the record before filling, since FillSector reads it from there and
    // not from the layout.
    stream.stride = layout.strides[0];
    stream.partsMask = layout.parts[0];
    if (!InstanceLayoutCreateDeclaration(&layout, &record->declaration) ||
        !InstanceStreamCreate(&stream, record->vertexCount, true)) {
        return 0;
    }
    InstancedGeometrySetBaseVertices(record);
    std::uint8_t* base = InstanceStreamLock(stream, record->vertexCount, 0);
    if (!base) {
        return 0;
    }
    FillSector(sector, record, layout, base);
    // Unlocked only after the colours are in too, as base may not be written through afterwards.
    stream.buffer->Unlock();
    return 1;
}

}  // namespace ox
