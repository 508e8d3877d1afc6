/*
 * Adapts the engine's charset functions to the shell's own types and offers them through a table
 * of function pointers. Callers fetch the table through ShellCharsetCalls for their calls, so
 * replacing it redirects later printing and size queries together. Charsets cross this border as
 * untyped pointers and are cast back in the wrappers.
 */
#include "skel/shell_services_charset.h"

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/toolkits/charset.h"

namespace {

ox::ColorRGBA ToColour(const SShellColour& colour)
{
    return ox::ColorRGBA{colour.red, colour.green, colour.blue, colour.alpha};
}

ShellCharset Create(const SShellColour* foreground, const SShellColour* background)
{
    if (!foreground || !background) {
        return nullptr;
    }
    const ox::ColorRGBA front = ToColour(*foreground);
    const ox::ColorRGBA back = ToColour(*background);
    return ox::CharsetCreate(&front, &back);
}

int Destroy(ShellCharset charset)
{
    return ox::CharsetDestroy(static_cast<ox::Charset*>(charset));
}

ShellCharset Describe(ShellCharset charset, SShellCharsetDesc* desc)
{
    // The engine fills a local record first, so the caller's one is unchanged on failure. The
    // engine's cell size becomes the tile size.
    ox::CharsetDesc engineDesc{};
    if (!desc || !ox::CharsetGetDesc(static_cast<ox::Charset*>(charset), &engineDesc)) {
        return nullptr;
    }
    *desc = SShellCharsetDesc{engineDesc.width, engineDesc.height, engineDesc.cellWidth, engineDesc.cellHeight,
                              engineDesc.count};
    return charset;
}

ShellCharset Print(ShellCharset charset, const char* text, std::int32_t x, std::int32_t y)
{
    return ox::CharsetPrint(static_cast<ox::Charset*>(charset), text, x, y);
}

ShellCharset PrintBuffered(ShellCharset charset, const char* text, std::int32_t x, std::int32_t y, bool skipBlanks)
{
    return ox::CharsetPrintBuffered(static_cast<ox::Charset*>(charset), text, x, y, skipBlanks ? 1 : 0);
}

void Flush()
{
    ox::CharsetBufferFlush();
}

int CurrentFrameBufferSize(std::int32_t* width, std::int32_t* height)
{
    // Before the engine instance exists there is no camera either, and the caller's width and
    // height are then left unwritten.
    const ox::Camera* camera = ox::engineInstance ? ox::engineInstance->currentCamera : nullptr;
    if (!camera || !camera->frameBuffer) {
        return 0;
    }
    *width = camera->frameBuffer->width;
    *height = camera->frameBuffer->height;
    return 1;
}

// The entries are matched by position, so their order must follow the members of
// SShellCharsetCalls.
const SShellCharsetCalls kEngineCalls = {
    &Create, &Destroy, &Describe, &Print, &PrintBuffered, &Flush, &CurrentFrameBufferSize};

// This pointer is never null, which is why the getter can dereference it unchecked.
const SShellCharsetCalls* g_pCalls = &kEngineCalls;

}  // namespace

const SShellCharsetCalls& ShellCharsetCalls()
{
    return *g_pCalls;
}

void ShellSetCharsetCalls(const SShellCharsetCalls* calls)
{
    // Only the pointer is stored, so a replacement table must outlive its use.
    g_pCalls = calls ? calls : &kEngineCalls;
}
