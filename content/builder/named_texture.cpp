/*
 * Makes materials whose texture is only a name, with no image loaded or needed.
 */
#include "content/builder/named_texture.h"

#include "engine/core/texture.h"
#include "engine/world/material.h"

namespace content {

ox::Texture* NamedTexture(const std::string& name)
{
    ox::Texture* texture = ox::TextureCreate(nullptr);
    if (texture) {
        ox::TextureSetName(texture, name.c_str());
    }
    return texture;
}

ox::Material* TexturedMaterial(const std::string& textureName)
{
    ox::Material* material = ox::MaterialCreate();
    if (material && !textureName.empty()) {
        ox::Texture* texture = NamedTexture(textureName);
        ox::MaterialSetTexture(material, texture);
        // The material holds its own reference by now, so this releases only the one NamedTexture
        // handed over.
        ox::TextureDestroy(texture);
    }
    return material;
}

}  // namespace content
