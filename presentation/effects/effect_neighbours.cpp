#include "presentation/effects/effect_neighbours.h"

#include "skel/shell_report.h"

#include <string>

namespace gd {
namespace {

// Reports the first question asked before the world installed its neighbour.
class CUninstalledEffectNeighbours : public CEffectNeighbours {
public:
    Vec3 GetMuzzlePosition(const CEntity&) const override { return Report("GetMuzzlePosition"); }
    Vec3 GetWeaponForward(const CEntity&) const override { return Report("GetWeaponForward"); }

private:
    Vec3 Report(const char* question) const
    {
        if (!m_bReported) {
            m_bReported = true;
            ShellReportError((std::string("The effects asked ") + question +
                              " before the world installed its neighbour: the origin is used")
                                 .c_str());
        }
        return Vec3();
    }

    mutable bool m_bReported = false;
};

CEffectNeighbours* g_pNeighbours = nullptr;

}  // namespace

CEffectNeighbours& GetEffectNeighbours()
{
    static CUninstalledEffectNeighbours uninstalled;
    return g_pNeighbours ? *g_pNeighbours : uninstalled;
}

void SetEffectNeighbours(CEffectNeighbours* neighbours)
{
    g_pNeighbours = neighbours;
}

}  // namespace gd
