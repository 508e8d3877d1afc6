/*
 * Answers format questions purely from the lists and capability bits of an adapter description,
 * without keeping any state. The checks that take an adapter format first require it to be a
 * display format, and only then look at the resource itself. A refusal therefore tells a malformed
 * question (D3DERR_INVALIDCALL) from an unsupported format (D3DERR_NOTAVAILABLE).
 */
#include "platform/d3d9/null/format_support.h"

#include <algorithm>

namespace d3d9 {

namespace {

bool Contains(const std::vector<D3DFORMAT>& formats, D3DFORMAT format)
{
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// Usage is tested before resource type, and depth-stencil before render target, so a request with
// both bits is judged as depth-stencil alone.
bool Usable(const NullAdapter& adapter, DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT format)
{
    const bool cube = resourceType == D3DRTYPE_CUBETEXTURE;
    if (cube && !(adapter.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) {
        return false;
    }
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        // Depth surfaces and depth textures have separate lists, so a format may be usable as one
        // and not the other. Other resource types, cube textures included, cannot be
        // depth-stencil.
        if (resourceType == D3DRTYPE_SURFACE) {
            return Contains(adapter.depthStencilFormats, format);
        }
        return resourceType == D3DRTYPE_TEXTURE && Contains(adapter.depthTextureFormats, format);
    }
    if (usage & D3DUSAGE_RENDERTARGET) {
        // A cube render target must appear in both lists, since its faces are drawn to and the
        // whole is sampled as a cube.
        return Contains(adapter.renderTargetFormats, format) && (!cube || Contains(adapter.cubeTextureFormats, format));
    }
    switch (resourceType) {
    case D3DRTYPE_TEXTURE:
        return Contains(adapter.textureFormats, format);
    case D3DRTYPE_CUBETEXTURE:
        return Contains(adapter.cubeTextureFormats, format);
    case D3DRTYPE_SURFACE:
        return Contains(adapter.textureFormats, format) || Contains(adapter.renderTargetFormats, format);
    default:
        return false;
    }
}

}  // namespace

bool IsDisplayFormat(const NullAdapter& adapter, D3DFORMAT format)
{
    // The desktop format counts even when no listed mode uses it.
    return adapter.desktopMode.Format == format ||
           std::any_of(adapter.modes.begin(), adapter.modes.end(),
                       [&](const D3DDISPLAYMODE& mode) { return mode.Format == format; });
}

HRESULT CheckFormatSupport(const NullAdapter& adapter, D3DFORMAT adapterFormat, DWORD usage,
                           D3DRESOURCETYPE resourceType, D3DFORMAT format)
{
    if (!IsDisplayFormat(adapter, adapterFormat)) {
        return D3DERR_INVALIDCALL;
    }
    if (!Usable(adapter, usage, resourceType, format)) {
        return D3DERR_NOTAVAILABLE;
    }
    if (!(usage & D3DUSAGE_AUTOGENMIPMAP)) {
        return D3D_OK;
    }
    // D3DOK_NOAUTOGEN is a success code, so SUCCEEDED lets it through. A caller that relies on
    // generated levels has to compare against it explicitly.
    const bool generates =
        (adapter.caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) && Contains(adapter.autoGenMipmapFormats, format);
    return generates ? D3D_OK : D3DOK_NOAUTOGEN;
}

HRESULT CheckBackBufferFormat(const NullAdapter& adapter, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat)
{
    const bool accepted = std::any_of(adapter.backBufferFormats.begin(), adapter.backBufferFormats.end(),
                                      [&](const NullBackBufferFormat& pair) {
                                          // Both halves must match in the same entry; a back
                                          // buffer format listed only with another display format
                                          // is refused.
                                          return pair.display == displayFormat && pair.backBuffer == backBufferFormat;
                                      });
    return accepted ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CheckMultiSample(const NullAdapter& adapter, D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels)
{
    // A type missing from the adapter's list leaves this at 0, which becomes the refusal below. No
    // multisampling is accepted with one level whatever the list says.
    DWORD levels = 0;
    if (type == D3DMULTISAMPLE_NONE) {
        levels = 1;
    } else {
        for (const NullMultiSampleSupport& support : adapter.multiSample) {
            if (support.type == type) {
                levels = support.qualityLevels;
            }
        }
    }
    // The count is written on refusal too, as 0, and callers that only want the verdict may pass
    // null.
    if (qualityLevels) {
        *qualityLevels = levels;
    }
    return levels > 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CheckDepthStencilFormatMatch(const NullAdapter& adapter, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                     D3DFORMAT depthStencilFormat)
{
    if (!IsDisplayFormat(adapter, adapterFormat)) {
        return D3DERR_INVALIDCALL;
    }
    // The two formats are tested independently, so the answer depends on each being supported and
    // not on a table of pairs. A display format passes as colour even if it is not a listed render
    // target.
    const bool colour =
        Contains(adapter.renderTargetFormats, renderTargetFormat) || IsDisplayFormat(adapter, renderTargetFormat);
    const bool depth = Contains(adapter.depthStencilFormats, depthStencilFormat) ||
                       Contains(adapter.depthTextureFormats, depthStencilFormat);
    return colour && depth ? D3D_OK : D3DERR_NOTAVAILABLE;
}

}  // namespace d3d9
