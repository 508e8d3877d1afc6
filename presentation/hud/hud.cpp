#include "presentation/hud/hud.h"

#include "base/profiler.h"
#include "base/stand_in_calls.h"
#include "skel/shell_services.h"

#include <cstdint>

namespace gd {

namespace {

constexpr std::int32_t kFirstMessageRow = 1;
constexpr std::size_t kMostLinesOfAKind = 8;

// A new line pushes the oldest out once the kind holds its most.
void AddLine(std::vector<std::string>& lines, const std::string& text)
{
    if (lines.size() >= kMostLinesOfAKind) {
        lines.erase(lines.begin());
    }
    lines.push_back(text);
}

}  // namespace

void CHud::LoadTextures()
{
    RecordStandInCall("CHud::LoadTextures");
}

void CHud::LoadResources()
{
    RecordStandInCall("CHud::LoadResources");
}

void CHud::Release()
{
    RecordStandInCall("CHud::Release");
}

void CHud::AddMessage(const std::string& text)
{
    AddLine(m_vecMessages, text);
}

void CHud::AddDebugLine(const std::string& text)
{
    AddLine(m_vecDebugLines, text);
}

void CHud::ComputeRadar(const CEntity& subject)
{
    m_pRadarSubject = &subject;
    ++m_iRadarComputations;
}

void CHud::ClearMessages()
{
    m_vecMessages.clear();
    m_vecDebugLines.clear();
}

void CHud::Render(ox::Camera*, float, const CEntity* vehicle)
{
    ++m_iRenders;
    m_pRenderedVehicle = vehicle;
    std::int32_t row = kFirstMessageRow;
    for (const std::vector<std::string>* lines : {&m_vecMessages, &m_vecDebugLines}) {
        for (const std::string& line : *lines) {
            PrintReportLine(line.c_str(), 0, row++, kShellTextLeft | kShellTextTop);
        }
    }
}

void CHud::SetCrosshairTarget(const SCrosshairTarget* facts)
{
    if (!facts) {
        m_crosshairTarget.bPresent = false;
        return;
    }
    m_crosshairTarget = *facts;
    m_crosshairTarget.bPresent = true;
}

}  // namespace gd
