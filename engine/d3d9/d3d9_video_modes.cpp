/*
 * Lists the display modes of the selected adapter and keeps the chosen mode, its depth and the
 * multisampling limits in d3d9Device. When the desktop's format is accepted, entry 0 is the
 * desktop mode without the full-screen flag; the full-screen modes follow, merged by size and
 * format. D3D9SelectAdapter sets the adapter and the total that D3D9BuildModeList sizes its memory
 * from, while the queries build the list on first use. D3D9UseVideoMode copies an entry and then
 * surveys multisampling for it.
 */
#include "engine/d3d9/d3d9_video_modes.h"

#include "engine/d3d9/d3d9_device_state.h"

namespace ox {

namespace {

constexpr MemoryHint kModeListHint = 0x1040411;
constexpr D3DFORMAT kListedFormats[] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10};

IDirect3D9* Direct3D()
{
    return d3d9Device.direct3d;
}

// Accepts more formats than kListedFormats, since the desktop may run in one for which no
// full-screen modes are listed.
bool IsDesktopFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A2R10G10B10;
}

// Folds the mode in entry `count` into entries 1 to count-1: true when it is new.
bool KeepNewMode(D3D9VideoMode* modes, std::int32_t count)
{
    // The candidate already lies just past the kept entries: if new it stays there, otherwise the
    // next candidate overwrites it.
    D3D9VideoMode& added = modes[count];
    // Starts at 1 so that a full-screen mode equal to the desktop mode in entry 0 is still listed
    // on its own.
    for (std::int32_t index = 1; index < count; ++index) {
        D3D9VideoMode& kept = modes[index];
        if (kept.width == added.width && kept.height == added.height && kept.format == added.format) {
            // One entry stands for all refresh rates and keeps the highest: 1920x1080 at 60 and
            // then at 144 in one format gives a single entry at 144.
            if (added.refreshRate > kept.refreshRate) {
                kept.refreshRate = added.refreshRate;
            }
            return false;
        }
    }
    return true;
}

bool Accepts(D3DFORMAT format, bool windowed, D3DMULTISAMPLE_TYPE type, DWORD* quality)
{
    return SUCCEEDED(Direct3D()->CheckDeviceMultiSampleType(d3d9Device.adapter, d3d9Device.deviceType, format, windowed,
                                                            type, quality));
}

}  // namespace

// Counts modes before merging, so refresh rates are counted separately and the final list is
// usually shorter.
std::int32_t D3D9CountAdapterModes(UINT adapter)
{
    std::int32_t total = 0;
    for (D3DFORMAT format : kListedFormats) {
        total += static_cast<std::int32_t>(Direct3D()->GetAdapterModeCount(adapter, format));
    }
    return total;
}

int D3D9BuildModeList()
{
    const MemoryFunctions* memory = d3d9Device.memory;
    if (memory == nullptr) {
        return 0;
    }
    // One entry more than the adapter's total, for the desktop mode: 30 modes give room for 31.
    const std::int32_t allocated = d3d9Device.totalModeCount + 1;
    auto* modes = static_cast<D3D9VideoMode*>(
        memory->realloc(d3d9Device.modes, static_cast<std::size_t>(allocated) * sizeof(D3D9VideoMode), kModeListHint));
    if (modes == nullptr) {
        return 0;
    }
    // Stored at once, because the reallocation may have moved the block and the old pointer is
    // then invalid.
    d3d9Device.modes = modes;
    std::int32_t count = 0;
    D3DDISPLAYMODE display{};
    if (SUCCEEDED(Direct3D()->GetAdapterDisplayMode(d3d9Device.adapter, &display)) && IsDesktopFormat(display.Format)) {
        modes[count++] = D3D9VideoMode{display.Width, display.Height, display.RefreshRate, display.Format, 0};
    }
    for (D3DFORMAT format : kListedFormats) {
        const UINT formatModes = Direct3D()->GetAdapterModeCount(d3d9Device.adapter, format);
        // The second condition keeps the candidate inside the block should the adapter now report
        // more modes than were counted.
        for (UINT mode = 0; mode < formatModes && count < allocated; ++mode) {
            if (FAILED(Direct3D()->EnumAdapterModes(d3d9Device.adapter, format, mode, &display))) {
                continue;
            }
            modes[count] =
                D3D9VideoMode{display.Width, display.Height, display.RefreshRate, display.Format, kD3D9ModeFullScreen};
            if (KeepNewMode(modes, count)) {
                ++count;
            }
        }
    }
    if (count > 0 && count < allocated) {
        auto* shrunk = static_cast<D3D9VideoMode*>(
            memory->realloc(modes, static_cast<std::size_t>(count) * sizeof(D3D9VideoMode), kModeListHint));
        // If shrinking fails, the larger block stays in use with the same entries.
        if (shrunk != nullptr) {
            d3d9Device.modes = shrunk;
        }
    }
    d3d9Device.modeCount = count;
    return 1;
}

int D3D9EnsureModeList()
{
    return d3d9Device.modes != nullptr ? 1 : D3D9BuildModeList();
}

void D3D9FreeModeList()
{
    if (d3d9Device.modes != nullptr) {
        d3d9Device.memory->free(d3d9Device.modes);
    }
    d3d9Device.modes = nullptr;
    d3d9Device.modeCount = 0;
}

// Reads the format and the full-screen flag from chosenMode, so it has to run after that changes.
// The limits start at 1 and stay there when the device accepts nothing.
void D3D9SurveyMultiSampling()
{
    D3D9MultiSample& multiSample = d3d9Device.multiSample;
    multiSample = D3D9MultiSample{1, 1, 1, 1};
    const D3DFORMAT format = d3d9Device.chosenMode.format;
    const bool windowed = (d3d9Device.chosenMode.flags & kD3D9ModeFullScreen) == 0;
    // Tries each type up to 16 instead of stopping at the first refusal, since a device may refuse
    // 3 samples and accept 4. The last accepted type is the largest.
    for (D3DMULTISAMPLE_TYPE type = D3DMULTISAMPLE_2_SAMPLES; type <= D3DMULTISAMPLE_16_SAMPLES; ++type) {
        DWORD quality = 0;
        if (Accepts(format, windowed, type, &quality)) {
            multiSample.largestType = type;
        }
    }
    DWORD quality = 0;
    if (Accepts(format, windowed, D3DMULTISAMPLE_NONMASKABLE, &quality)) {
        multiSample.qualityCount = quality + 1;
        // largestType can therefore come from the quality levels and not from a sample count: a
        // quality of 8 with a largest type of 8 gives 9 for both fields.
        if (quality + 1 > multiSample.largestType) {
            multiSample.largestType = quality + 1;
        }
    }
}

// Several formats may share a word, as A8R8G8B8 and A2R10G10B10 do, so the word cannot be turned
// back into a format. An unlisted format gives 0.
std::int32_t D3D9RasterFormatWord(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A2R10G10B10:
        return 0x0500;
    case D3DFMT_X8R8G8B8:
        return 0x0600;
    case D3DFMT_R5G6B5:
        return 0x0200;
    case D3DFMT_X1R5G5B5:
        return 0x0A00;
    case D3DFMT_A1R5G5B5:
        return 0x0100;
    default:
        return 0;
    }
}

int D3D9GetNumVideoModes(std::int32_t* count)
{
    if (!D3D9EnsureModeList()) {
        return 0;
    }
    *count = d3d9Device.modeCount;
    return 1;
}

int D3D9GetVideoModeInfo(VideoMode* mode, std::int32_t index)
{
    // The list is ensured before the index is compared, because modeCount has no meaning until the
    // list is built.
    if (!D3D9EnsureModeList() || index < 0 || index >= d3d9Device.modeCount) {
        return 0;
    }
    const D3D9VideoMode& entry = d3d9Device.modes[index];
    *mode = VideoMode{static_cast<std::int32_t>(entry.width),
                      static_cast<std::int32_t>(entry.height),
                      D3D9FormatDepth(entry.format),
                      static_cast<std::int32_t>(entry.flags),
                      static_cast<std::int32_t>(entry.refreshRate),
                      D3D9RasterFormatWord(entry.format)};
    return 1;
}

int D3D9UseVideoMode(std::int32_t index)
{
    // The mode can be chosen only while the device is not started.
    if (d3d9Device.started || !D3D9EnsureModeList() || index < 0 || index >= d3d9Device.modeCount) {
        return 0;
    }
    // A copy, so the choice stays valid when the list is rebuilt or freed.
    d3d9Device.chosenMode = d3d9Device.modes[index];
    d3d9Device.chosenDepth = D3D9FormatDepth(d3d9Device.chosenMode.format);
    d3d9Device.currentMode = index;
    D3D9SurveyMultiSampling();
    return 1;
}

int D3D9SelectAdapter(std::int32_t index)
{
    if (index < 0 || static_cast<UINT>(index) >= Direct3D()->GetAdapterCount()) {
        return 0;
    }
    D3DDISPLAYMODE display{};
    // Nothing in d3d9Device has changed up to here, so a bad index or a failed query leaves the
    // former adapter selected.
    if (FAILED(Direct3D()->GetAdapterDisplayMode(static_cast<UINT>(index), &display))) {
        return 0;
    }
    d3d9Device.adapter = static_cast<UINT>(index);
    // Must come before D3D9BuildModeList, which would otherwise size the list by the former
    // adapter's total.
    d3d9Device.totalModeCount = D3D9CountAdapterModes(d3d9Device.adapter);
    // The flags are carried over, so the choice between windowed and full screen survives a change
    // of adapter.
    const std::uint32_t flags = d3d9Device.chosenMode.flags;
    d3d9Device.chosenMode = D3D9VideoMode{display.Width, display.Height, display.RefreshRate, display.Format, flags};
    d3d9Device.chosenDepth = D3D9FormatDepth(display.Format);
    D3D9BuildModeList();
    D3D9SurveyMultiSampling();
    return 1;
}

}  // namespace ox
