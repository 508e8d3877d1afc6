#include "engine/core/engine_modules.h"

#include "engine/core/camera.h"
#include "engine/core/chunk_group.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/frame.h"
#include "engine/core/image.h"
#include "engine/core/matrix.h"
#include "engine/core/matrix_module.h"
#include "engine/core/os_services.h"
#include "engine/core/raster.h"
#include "engine/core/stream.h"
#include "engine/core/texture.h"
#include "engine/core/vector.h"

namespace ox {

namespace {

struct CoreModule {
    CorePluginId id;
    std::int32_t size;
    PluginObjectConstructor open;
    PluginObjectDestructor close;
};

// Registration order is open order at start and reverse close order at stop, and the error module
// must own the first area. The full order is: errors, vectors, operating-system services, matrices,
// frames, streams, cameras, images, rasters, textures, pipelines, chunk groups, immediate-mode 3D,
// resources arena; each module takes its place here as it is built.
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
    {kPluginIdChunkGroups, sizeof(ChunkGroupModule), &ChunkGroupModuleOpen, &ChunkGroupModuleClose},
};

}  // namespace

bool EngineRegisterCoreModules()
{
    bool allRegistered = true;
    for (const CoreModule& module : kCoreModules) {
        if (EngineRegisterPlugin(module.size, module.id, module.open, module.close) < 0) {
            allRegistered = false;
        }
    }
    return allRegistered;
}

}  // namespace ox
