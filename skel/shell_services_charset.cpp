#include "skel/shell_services_charset.h"

#include "skel/shell_state.h"

#include <new>

namespace {

// The built-in font's character and glyph-cell sizes.
constexpr SShellCharsetDesc kBuiltInFont = {8, 14, 9, 15, 91};

struct SStandInCharset {
    SShellColour foreground;
    SShellColour background;
};

ShellCharset CreateStandIn(const SShellColour* foreground, const SShellColour* background)
{
    if (!foreground || !background) return nullptr;
    return new (std::nothrow) SStandInCharset{*foreground, *background};
}

int DestroyStandIn(ShellCharset charset)
{
    if (!charset) return 0;
    delete static_cast<SStandInCharset*>(charset);
    return 1;
}

ShellCharset DescribeStandIn(ShellCharset charset, SShellCharsetDesc* desc)
{
    if (!charset || !desc) return nullptr;
    *desc = kBuiltInFont;
    return charset;
}

ShellCharset PrintNothing(ShellCharset charset, const char*, std::int32_t, std::int32_t)
{
    return charset;
}

int ClientSize(std::int32_t* width, std::int32_t* height)
{
    const SShellState& shell = GetShellState();
    *width = shell.clientWidth;
    *height = shell.clientHeight;
    return 1;
}

const SShellCharsetCalls kStandInCalls = {&CreateStandIn, &DestroyStandIn, &DescribeStandIn, &PrintNothing,
                                          &ClientSize};

const SShellCharsetCalls* g_pCalls = &kStandInCalls;

}  // namespace

const SShellCharsetCalls& ShellCharsetCalls()
{
    return *g_pCalls;
}

void ShellSetCharsetCalls(const SShellCharsetCalls* calls)
{
    g_pCalls = calls ? calls : &kStandInCalls;
}
