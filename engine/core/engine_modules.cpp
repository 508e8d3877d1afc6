/*
 * Registers the engine's built-in modules as engine plug-ins, each described by one row of a
 * constant table. The single entry point walks the table from top to bottom and hands each row to
 * EngineRegisterPlugin, so a module's place in the table decides when it is registered. Nothing is
 * opened here: the open and close functions are only passed on as pointers.
 */
#include "engine/core/engine_modules.h"

#include "engine/core/camera.h"
#include "engine/core/chunk_group.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/frame.h"
#include "engine/core/image.h"
#include "engine/core/immediate_3d.h"
#include "engine/core/matrix.h"
#include "engine/core/matrix_module.h"
#include "engine/core/os_services.h"
#include "engine/core/pipeline.h"
#include "engine/core/raster.h"
#include "engine/core/resources.h"
#include "engine/core/stream.h"
#include "engine/core/texture.h"
#include "engine/core/vector.h"

namespace ox {

namespace {

struct CoreModule {
    CorePluginId id;
    // Bytes wanted in the engine instance; 0, as for the OS services, asks for no area.
    std::int32_t size;
    PluginObjectConstructor open;
    PluginObjectDestructor close;
};

// Registration order is open order at start and reverse close order at stop, and the error module
// must own the first area.
const CoreModule kCoreModules[] = {
    {kPluginIdErrors, sizeof(EngineError), &ErrorModuleOpen, &ErrorModuleClose},
    {kPluginIdVectors, sizeof(VectorModule), &VectorModuleOpen, &VectorModuleClose},
    {kPluginIdOsServices, 0, &OsServicesModuleOpen, &OsServicesModuleClose},
    {kPluginIdMatrices, sizeof(MatrixModule), &MatrixModuleOpen, &MatrixModuleClose},
    {kPluginIdFrames, sizeof(FrameModule), &FrameModuleOpen, &FrameModuleClose},
    {kPluginIdStreams, sizeof(StreamModule), &StreamModuleOpen, &StreamModuleClose},
    {kPluginIdCameras, sizeof(CameraModule), &CameraModuleOpen, &CameraModuleClose},
    {kPluginIdImages, sizeof(ImageModule), &ImageModuleOpen, &ImageModuleClose},
    {kPluginIdRasters, sizeof(RasterModule), &RasterModuleOpen, &RasterModuleClose},
    {kPluginIdTextures, sizeof(TextureModule), &TextureModuleOpen, &TextureModuleClose},
    {kPluginIdPipelines, sizeof(PipelineModule), &PipelineModuleOpen, &PipelineModuleClose},
    {kPluginIdChunkGroups, sizeof(ChunkGroupModule), &ChunkGroupModuleOpen, &ChunkGroupModuleClose},
    {kPluginIdImmediate3D, sizeof(Immediate3DModule), &Immediate3DModuleOpen, &Immediate3DModuleClose},
    {kPluginIdResourcesArena, sizeof(ResourcesModule), &ResourcesModuleOpen, &ResourcesModuleClose},
};

}  // namespace

bool EngineRegisterCoreModules()
{
    bool allRegistered = true;
    // The table's order counts, not the ids: errors (0x40F) go in before vectors (0x401).
    for (const CoreModule& module : kCoreModules) {
        // A negative result marks a refusal. The loop still offers the later modules and undoes
        // nothing, so a false result can leave some modules registered.
        if (EngineRegisterPlugin(module.size, module.id, module.open, module.close) < 0) {
            allRegistered = false;
        }
    }
    return allRegistered;
}

}  // namespace ox
