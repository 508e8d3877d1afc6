#pragma once
// Materials of the generated files name their textures: the files carry the name only, and the game
// finds the image along its texture search folders.

#include <string>

namespace ox {
struct Material;
struct Texture;
}  // namespace ox

namespace content {

// A texture that holds nothing but its name; the caller destroys it (materials keep a reference).
ox::Texture* NamedTexture(const std::string& name);
// A new material showing the named texture (none for an empty name).
ox::Material* TexturedMaterial(const std::string& textureName);

}  // namespace content
