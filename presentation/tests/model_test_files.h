#pragma once
// Small model files written with the engine's own writers, as the tools write them: one atomic group
// whose root frame carries a child frame per part, each part a square in the x-y plane seen from both
// sides, tagged with its component id through the user data the game reads. The engine must be open
// with the world and user-data plug-ins attached.

#include "base/vectors.h"
#include "presentation/models/model_component.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gd::test_models {

struct SPart {
    explicit SPart(std::int32_t id = kNoComponentId, const Vec3& at = Vec3(), float sphere = 1.0f, float half = 1.0f,
                   std::string textureName = std::string())
        : componentId(id), position(at), sphereRadius(sphere), halfSize(half), texture(std::move(textureName))
    {
    }

    std::int32_t componentId = kNoComponentId;  // no user data at all when none
    Vec3 position;                              // of the part's frame in the model
    float sphereRadius = 1.0f;                  // the bounding sphere, centred on the part
    float halfSize = 1.0f;                      // half the square's side
    std::string texture;                        // the material's texture name; no texture when empty
};

// Writes the parts' model file; false when the engine refused a step.
bool WriteModelFile(const std::string& path, const std::vector<SPart>& parts);

// The file's bytes as WriteModelFile writes them; empty when the engine refused a step.
std::vector<std::uint8_t> ModelFileBytes(const std::vector<SPart>& parts);

}  // namespace gd::test_models
