/*
 * Takes over the debug line sink while a recorder lives and gives the previous one back
 * afterwards. The lines go to one static list, which a new recorder empties and which can still be
 * read when it is gone.
 */
#pragma once

#include "physics/debug_lines.h"

#include <cstdint>
#include <vector>

// Records every debug line drawn while it lives, in place of the engine's drawing.
struct SRecordedLine {
    gd::Vec3 from;
    gd::Vec3 to;
    std::uint32_t argb;
};

class CLineRecorder {
public:
    CLineRecorder() : m_previous(gd::SetDebugLineSink(&Record)) { Lines().clear(); }
    ~CLineRecorder() { gd::SetDebugLineSink(m_previous); }
    // A copy would restore the sink a second time.
    CLineRecorder(const CLineRecorder&) = delete;
    CLineRecorder& operator=(const CLineRecorder&) = delete;

    static std::vector<SRecordedLine>& Lines()
    {
        static std::vector<SRecordedLine> lines;
        return lines;
    }

private:
    static void Record(const gd::Vec3& from, const gd::Vec3& to, std::uint32_t argb)
    {
        Lines().push_back({from, to, argb});
    }

    gd::DebugLineSink m_previous;
};
