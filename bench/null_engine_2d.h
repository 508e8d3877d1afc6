#pragma once
// The engine started on the null video back end with a camera of the given size and the 2D toolkit
// open on it, for the 2D benchmarks; the toolkit, camera and engine are closed again in reverse order.

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/world/world_plugin.h"

#include <cstdlib>

namespace bench {

struct SNullEngine2D {
    ox::Camera* camera = nullptr;

    // A view window, when given, is set before the toolkit opens on the camera.
    SNullEngine2D(std::int32_t width, std::int32_t height, const ox::Vector2* viewWindow = nullptr)
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        ox::EngineSetDriver(ox::D3D9GetEngineDriver());
        ox::EngineInit(nullptr, 0, 0);
        ox::WorldPluginAttach();
        ox::EngineOpenParams params{nullptr};
        ox::EngineOpen(&params);
        ox::EngineStart();
        camera = ox::CameraCreate();
        camera->frameBuffer = ox::RasterCreate(width, height, 0, ox::kRasterTypeCamera);
        if (viewWindow) {
            ox::CameraSetViewWindow(camera, viewWindow);
        }
        ox::Toolkit2DOpen(camera);
    }

    ~SNullEngine2D()
    {
        ox::Toolkit2DClose();
        ox::RasterDestroy(camera->frameBuffer);
        ox::CameraDestroy(camera);
        ox::EngineStop();
        ox::EngineClose();
        ox::EngineTerm();
    }

    SNullEngine2D(const SNullEngine2D&) = delete;
    SNullEngine2D& operator=(const SNullEngine2D&) = delete;
};

}  // namespace bench
