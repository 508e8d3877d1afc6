/*
 * Turns a build list into a mesh header through the selected builder, and creates, walks and frees
 * such headers. The strip builder and its data are static and so shared by all engine instances,
 * while the serial counter lives in the engine's plugin data at the offset given at open. Opening
 * therefore has to come before any header is created, since creation draws a serial number.
 */
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/world/mesh.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintMeshHeader = kMemoryHintObject | kPluginIdMeshes;

std::int32_t moduleOffset = -1;
// One static object serves every empty build list; it is recognised by address and must not reach
// MemoryFree.
MeshHeader emptyHeader{};
MeshBuilder stripBuilder = &MeshBuildStripsJoined;
void* stripBuilderData = nullptr;

MeshModule* ModuleData()
{
    return static_cast<MeshModule*>(EnginePluginData(moduleOffset));
}

}  // namespace

void* MeshModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    if (!MeshBuildListModuleOpen()) {
        return nullptr;
    }
    moduleOffset = offset;
    ModuleData()->serialCounter = 1;
    return instance;
}

void* MeshModuleClose(void* instance, std::int32_t, std::int32_t)
{
    MeshBuildListModuleClose();
    moduleOffset = -1;
    return instance;
}

// The result has 16 bits, so numbers come round again after 65536 calls.
std::uint16_t MeshGetNextSerialNumber()
{
    return ModuleData()->serialCounter++;
}

// Takes over the list: it is destroyed here even when the builder returns null, so the caller must
// not touch it afterwards. An empty list gets the shared header whatever the flag says.
MeshHeader* MeshBuild(MeshBuildList* list, std::uint32_t stripFlag)
{
    MeshHeader* header = nullptr;
    if (list->count == 0) {
        header = MeshHeaderEmpty();
    } else if ((stripFlag & kMeshHeaderStrips) != 0) {
        header = stripBuilder(list, stripBuilderData);
    } else {
        header = MeshBuildTriangleList(list, nullptr);
    }
    MeshBuildListDestroy(list);
    return header;
}

// A null builder brings back the default and drops the data with it, so a pointer meant for
// another builder is not kept.
int MeshSetBuildCallback(MeshBuilder builder, void* data)
{
    stripBuilder = builder ? builder : &MeshBuildStripsJoined;
    stripBuilderData = builder ? data : nullptr;
    return 1;
}

int MeshGetBuildCallback(MeshBuilder* builder, void** data)
{
    if (builder) {
        *builder = stripBuilder;
    }
    if (data) {
        *data = stripBuilderData;
    }
    return 1;
}

// Header, mesh entries and indices share one block, so a single free releases them all. The index
// values are left for the caller to fill in.
MeshHeader* MeshHeaderCreate(std::uint32_t flags, std::int32_t meshCount, std::uint32_t totalIndices)
{
    // The count is stored in 16 bits; 70000 would otherwise be cut to 4464.
    if (meshCount < 0 || meshCount > UINT16_MAX) {
        ErrorReport(kPluginIdWorldErrors, kErrorInvalidValue);
        return nullptr;
    }
    const std::size_t size = sizeof(MeshHeader) + sizeof(Mesh) * static_cast<std::size_t>(meshCount) +
                             sizeof(std::uint16_t) * std::size_t{totalIndices};
    auto* header = static_cast<MeshHeader*>(MemoryAlloc(size, kHintMeshHeader));
    if (!header) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    *header = MeshHeader{flags, static_cast<std::uint16_t>(meshCount), MeshGetNextSerialNumber(), totalIndices, 0};
    Mesh* meshes = MeshHeaderMeshes(header);
    for (std::int32_t i = 0; i < meshCount; ++i) {
        meshes[i] = Mesh{MeshHeaderIndexArea(header), 0, nullptr};
    }
    return header;
}

MeshHeader* MeshHeaderEmpty()
{
    return &emptyHeader;
}

int MeshHeaderDestroy(MeshHeader* header)
{
    if (header != &emptyHeader) {
        MemoryFree(header);
    }
    return 1;
}

MeshHeader* MeshHeaderForAllMeshes(MeshHeader* header, MeshCallback callback, void* data)
{
    Mesh* meshes = MeshHeaderMeshes(header);
    for (std::uint16_t i = 0; i < header->meshCount; ++i) {
        // A false result from the callback ends the walk early; the header is returned either way.
        if (!callback(&meshes[i], header, data)) {
            break;
        }
    }
    return header;
}

}  // namespace ox
