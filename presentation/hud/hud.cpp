#include "presentation/hud/hud.h"

namespace gd {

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
