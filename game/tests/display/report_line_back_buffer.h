#pragma once
// The back buffer as it stood when the picture printed its last report line. A presented picture is
// gone, so a test reads it mid-draw through the profiler's line printer: the frame-rate line is the
// last thing the world's scene draws before its camera ends. The line is still printed as the game
// prints it.

#include "base/profiler.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/tests/display/surface_pixels.h"
#include "skel/shell_services.h"

namespace gd::test {

// Installs its printer for its lifetime; one at a time.
class BackBufferAtReportLine {
public:
    explicit BackBufferAtReportLine(ShellCharset charset) : m_previous(SetProfilerLinePrinter(&PrintAndReadBack))
    {
        s_charset = charset;
        s_picture = {};
    }
    ~BackBufferAtReportLine() { SetProfilerLinePrinter(m_previous); }
    BackBufferAtReportLine(const BackBufferAtReportLine&) = delete;
    BackBufferAtReportLine& operator=(const BackBufferAtReportLine&) = delete;

    // Empty until a line is printed.
    const d3d9::testing::SurfacePixels& Picture() const { return s_picture; }

private:
    static void PrintAndReadBack(const char* text, std::int32_t column, std::int32_t row, std::int32_t flags)
    {
        ShellPrintText(s_charset, text, column, row, flags);
        s_picture = d3d9::testing::ReadBackBufferPixels(ox::d3d9Device.device);
    }

    inline static ShellCharset s_charset = nullptr;
    inline static d3d9::testing::SurfacePixels s_picture;
    ProfilerLinePrinter m_previous;
};

}  // namespace gd::test
