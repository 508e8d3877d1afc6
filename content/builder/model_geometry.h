#pragma once
// Models built in memory and written with the engine's atomic-group writer: a root frame with one
// child frame per part, each part a closed solid (a box, or a wheel: an eight-sided prism turning
// about x) centred on its frame, tagged with its component id through the "KorvathData.Component"
// user data the game reads. Every edge of a solid joins two of its triangles, so any part may serve
// as a shadow volume. An inside box is a box seen from within, as a sky is: its faces look inwards and
// its texture rows run from its top face (the first rows) to its bottom face (the last rows), kept a
// texel inside the edges so that filtering never wraps the top onto the bottom.

#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr std::int32_t kNoComponent = -1;

enum class EShape {
    kBox,
    kWheel,
    kInsideBox
};

struct SModelPart {
    std::int32_t componentId = kNoComponent;
    EShape shape = EShape::kBox;
    float x = 0.0f, y = 0.0f, z = 0.0f;     // the part's frame in the model
    float hx = 1.0f, hy = 1.0f, hz = 1.0f;  // half sizes; a wheel takes hy as its radius, hx as half its width
    std::string texture;                    // base name of the part's texture
    float uRepeats = 1.0f;                  // texture repeats along z (tracks tile along u)
    // The vertices lie around (x, y, z) in the model's own space, under a frame at the origin: the reader
    // of a collision mesh takes its vertices as they are, whatever their frame.
    bool inModelSpace = false;
    // Inside the model's collision box. The Korvath's spinner stands above its hull's roof, where the
    // radar and the coolant pipes sit: boxed in with the hull, it would hide them from every shot.
    bool inCollisionBox = true;
};

// Half a wheel's width for its radius, so that 0.9 x its bounding sphere (which reaches the rims' edges)
// is the radius.
float WheelHalfWidth(float radius);

// The stream bytes of the model; empty when the engine refused a step. The engine must run.
std::vector<std::uint8_t> ModelBytes(const std::vector<SModelPart>& parts);

}  // namespace content
