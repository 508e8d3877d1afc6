/*
 * Records the scene flag, fixed-function settings, shaders, constants and vertex inputs given to
 * the null device in m_state. Each device method calls Enter first and returns its failure before
 * it checks arguments or changes state, so a refused call leaves the earlier values in place. Clip
 * planes, palettes and streams are also checked against the adapter's capabilities. Some calls
 * depend on others: EndScene needs an open scene, a palette must be stored before it is selected,
 * and a vertex declaration and an FVF code displace each other.
 */
#include "platform/d3d9/null/null_device.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// What LightEnable gives an index that was never set: a white directional light along +z.
D3DLIGHT9 DefaultLight()
{
    // Value-initialisation zeroes the remaining fields, such as range, attenuation, ambient and
    // specular, so the light adds only diffuse colour.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    return light;
}

// Copies count registers of four floats each, or none at all when the range does not fit. With 256
// registers, start 250 and count 6 fit, while count 7 is refused.
HRESULT StoreConstants(std::vector<Float4>* registers, UINT startRegister, const float* data, UINT count)
{
    // The start is compared first because the subtraction is unsigned: a start beyond the end
    // would wrap it to a huge number and let the count pass.
    if (!data || startRegister > registers->size() || count > registers->size() - startRegister) {
        return D3DERR_INVALIDCALL;
    }
    for (UINT i = 0; i < count; ++i) {
        // Register startRegister + i takes floats 4i to 4i + 3. With start 10 and i = 2, data[8]
        // to data[11] go to register 12.
        std::copy(data + 4 * i, data + 4 * i + 4, (*registers)[startRegister + i].begin());
    }
    return D3D_OK;
}

}  // namespace

// Scenes do not nest: a second BeginScene before EndScene fails and leaves the first scene open.
HRESULT NullDevice::BeginScene()
{
    const HRESULT failure = Enter("BeginScene", {});
    if (FAILED(failure)) {
        return failure;
    }
    if (m_state.inScene) {
        return D3DERR_INVALIDCALL;
    }
    m_state.inScene = true;
    return D3D_OK;
}

HRESULT NullDevice::EndScene()
{
    const HRESULT failure = Enter("EndScene", {});
    if (FAILED(failure)) {
        return failure;
    }
    if (!m_state.inScene) {
        return D3DERR_INVALIDCALL;
    }
    m_state.inScene = false;
    return D3D_OK;
}

HRESULT NullDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    const HRESULT failure = Enter("SetTransform", {state});
    if (FAILED(failure)) {
        return failure;
    }
    // The check comes before the map is indexed, because operator[] would otherwise add an entry
    // for a refused state.
    if (!matrix || state > D3DTS_LAST) {
        return D3DERR_INVALIDCALL;
    }
    m_state.transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT NullDevice::SetMaterial(const D3DMATERIAL9* material)
{
    const HRESULT failure = Enter("SetMaterial", {});
    if (FAILED(failure)) {
        return failure;
    }
    if (!material) {
        return D3DERR_INVALIDCALL;
    }
    m_state.material = *material;
    return D3D_OK;
}

HRESULT NullDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    // Enter runs before the null check, so the light may only be dereferenced here when there is
    // one; a null light is passed as type 0.
    const HRESULT failure = Enter("SetLight", {index, light ? light->Type : 0u});
    if (FAILED(failure)) {
        return failure;
    }
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) {
        return D3DERR_INVALIDCALL;
    }
    // Only the description is replaced. Whether the light is on is kept separately in lightEnabled
    // and does not change here.
    m_state.lights[index] = *light;
    return D3D_OK;
}

HRESULT NullDevice::LightEnable(DWORD index, BOOL enable)
{
    // BOOL is signed, and a braced list does not accept an implicit narrowing conversion to an
    // unsigned value, hence the cast.
    const HRESULT failure = Enter("LightEnable", {index, static_cast<std::uint64_t>(enable)});
    if (FAILED(failure)) {
        return failure;
    }
    // emplace does nothing when the index already has a light, so enabling or disabling never
    // overwrites what SetLight stored.
    m_state.lights.emplace(index, DefaultLight());
    m_state.lightEnabled[index] = enable != FALSE;
    return D3D_OK;
}

HRESULT NullDevice::SetClipPlane(DWORD index, const float* plane)
{
    const HRESULT failure = Enter("SetClipPlane", {index});
    if (FAILED(failure)) {
        return failure;
    }
    const NullAdapter* adapter = FindAdapter();
    // The adapter's limit is exclusive: with MaxUserClipPlanes of 6, indices 0 to 5 are accepted.
    if (!plane || !adapter || index >= adapter->caps.MaxUserClipPlanes) {
        return D3DERR_INVALIDCALL;
    }
    // The caller must supply four floats; the map entry is created on first use and overwritten
    // afterwards.
    std::copy(plane, plane + 4, m_state.clipPlanes[index].begin());
    return D3D_OK;
}

HRESULT NullDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    const HRESULT failure = Enter("SetRenderState", {state, value});
    if (FAILED(failure)) {
        return failure;
    }
    // The array has D3DRS_LAST + 1 elements, so D3DRS_LAST itself is a valid index and only larger
    // values would run past the end.
    if (state > D3DRS_LAST) {
        return D3DERR_INVALIDCALL;
    }
    m_state.renderStates[state] = value;
    return D3D_OK;
}

HRESULT NullDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    const HRESULT failure = Enter("SetTexture", {stage, CallArgument(texture)});
    if (FAILED(failure)) {
        return failure;
    }
    if (stage >= kNullSamplers) {
        return D3DERR_INVALIDCALL;
    }
    // A null texture is accepted and replaces the stage's binding with an empty one.
    m_state.textures[stage] = Ref<IDirect3DBaseTexture9>(texture);
    return D3D_OK;
}

HRESULT NullDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    const HRESULT failure = Enter("SetTextureStageState", {stage, type, value});
    if (FAILED(failure)) {
        return failure;
    }
    // The state type indexes the inner array directly. Slot 0 exists only because the array starts
    // at zero, and it is refused as a type.
    if (stage >= kNullStages || type == 0 || type > D3DTSS_LAST) {
        return D3DERR_INVALIDCALL;
    }
    m_state.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT NullDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    const HRESULT failure = Enter("SetSamplerState", {sampler, type, value});
    if (FAILED(failure)) {
        return failure;
    }
    // Samplers run to kNullSamplers, twice as many as the texture stages, so samplers 8 to 15 are
    // valid here but not in SetTextureStageState.
    if (sampler >= kNullSamplers || type == 0 || type > D3DSAMP_LAST) {
        return D3DERR_INVALIDCALL;
    }
    m_state.samplerStates[sampler][type] = value;
    return D3D_OK;
}

// Reports one pass whatever states are set; no combination of them is examined.
HRESULT NullDevice::ValidateDevice(DWORD* passes)
{
    const HRESULT failure = Enter("ValidateDevice", {});
    if (FAILED(failure)) {
        return failure;
    }
    if (!passes) {
        return D3DERR_INVALIDCALL;
    }
    *passes = 1;
    return D3D_OK;
}

HRESULT NullDevice::SetPaletteEntries(UINT paletteNumber, const PALETTEENTRY* entries)
{
    const HRESULT failure = Enter("SetPaletteEntries", {paletteNumber});
    if (FAILED(failure)) {
        return failure;
    }
    const NullAdapter* adapter = FindAdapter();
    if (!entries || !adapter || paletteNumber > 0xFFFF) {
        return D3DERR_INVALIDCALL;
    }
    // Without palette alpha every entry must be opaque, as the platform demands.
    const bool alpha = adapter->caps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE;
    // The scan and the copy below both read 256 entries, so the caller's array must hold that
    // many. One entry with peFlags other than 0xFF refuses the whole palette.
    if (!alpha && std::any_of(entries, entries + 256, [](const PALETTEENTRY& e) { return e.peFlags != 0xFF; })) {
        return D3DERR_INVALIDCALL;
    }
    std::copy(entries, entries + 256, m_state.palettes[paletteNumber].begin());
    return D3D_OK;
}

HRESULT NullDevice::SetCurrentTexturePalette(UINT paletteNumber)
{
    const HRESULT failure = Enter("SetCurrentTexturePalette", {paletteNumber});
    if (FAILED(failure)) {
        return failure;
    }
    // count is used rather than operator[], which would create an empty palette and so make any
    // number selectable.
    if (m_state.palettes.count(paletteNumber) == 0) {
        return D3DERR_INVALIDCALL;
    }
    m_state.currentPalette = paletteNumber;
    return D3D_OK;
}

HRESULT NullDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    const HRESULT failure = Enter("SetVertexDeclaration", {CallArgument(declaration)});
    if (FAILED(failure)) {
        return failure;
    }
    m_state.declaration = Ref<IDirect3DVertexDeclaration9>(declaration);
    // Only a real declaration clears the FVF code; setting null leaves the code as it was. SetFVF
    // mirrors this, so the two are not both in force.
    if (declaration) {
        m_state.fvf = 0;
    }
    return D3D_OK;
}

HRESULT NullDevice::SetFVF(DWORD fvf)
{
    const HRESULT failure = Enter("SetFVF", {fvf});
    if (FAILED(failure)) {
        return failure;
    }
    m_state.fvf = fvf;
    // A non-zero code drops the held declaration, while zero clears just the code and keeps the
    // declaration.
    if (fvf != 0) {
        m_state.declaration = Ref<IDirect3DVertexDeclaration9>();
    }
    return D3D_OK;
}

HRESULT NullDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    const HRESULT failure = Enter("SetVertexShader", {CallArgument(shader)});
    if (FAILED(failure)) {
        return failure;
    }
    m_state.vertexShader = Ref<IDirect3DVertexShader9>(shader);
    return D3D_OK;
}

HRESULT NullDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    const HRESULT failure = Enter("SetPixelShader", {CallArgument(shader)});
    if (FAILED(failure)) {
        return failure;
    }
    m_state.pixelShader = Ref<IDirect3DPixelShader9>(shader);
    return D3D_OK;
}

HRESULT NullDevice::SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount)
{
    const HRESULT failure = Enter("SetVertexShaderConstantF", {startRegister, vector4fCount});
    if (FAILED(failure)) {
        return failure;
    }
    // The register file's size is the limit, so vertex constants stop at 256 and pixel constants,
    // stored the same way, at 224.
    return StoreConstants(&m_state.vertexShaderConstants, startRegister, data, vector4fCount);
}

HRESULT NullDevice::SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount)
{
    const HRESULT failure = Enter("SetPixelShaderConstantF", {startRegister, vector4fCount});
    if (FAILED(failure)) {
        return failure;
    }
    return StoreConstants(&m_state.pixelShaderConstants, startRegister, data, vector4fCount);
}

HRESULT NullDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes, UINT stride)
{
    const HRESULT failure = Enter("SetStreamSource", {stream, CallArgument(buffer), offsetInBytes, stride});
    if (FAILED(failure)) {
        return failure;
    }
    const NullAdapter* adapter = FindAdapter();
    // The smaller of the adapter's limit and the array size applies: an adapter with 8 streams
    // refuses stream 8, and one reporting more than 16 is still held to 16. This keeps the index
    // below inside the array.
    if (!adapter || stream >= std::min<DWORD>(adapter->caps.MaxStreams, kNullStreams)) {
        return D3DERR_INVALIDCALL;
    }
    // A non-zero offset needs the adapter's stream offset capability; offset 0 works on every
    // adapter.
    if (offsetInBytes != 0 && !(adapter->caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET)) {
        return D3DERR_INVALIDCALL;
    }
    // Buffer, offset and stride are replaced together, so nothing of the previous binding remains.
    m_state.streams[stream] = StreamBinding{Ref<IDirect3DVertexBuffer9>(buffer), offsetInBytes, stride};
    return D3D_OK;
}

HRESULT NullDevice::SetIndices(IDirect3DIndexBuffer9* indices)
{
    const HRESULT failure = Enter("SetIndices", {CallArgument(indices)});
    if (FAILED(failure)) {
        return failure;
    }
    m_state.indices = Ref<IDirect3DIndexBuffer9>(indices);
    return D3D_OK;
}

}  // namespace d3d9
