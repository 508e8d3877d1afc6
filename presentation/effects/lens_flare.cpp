#include "presentation/effects/lens_flare.h"

#include "base/stand_in_calls.h"

namespace gd {

void CLensFlare::Render(ox::Camera*, ox::Light*)
{
    ++m_iRenders;
}

void CLensFlare::Release()
{
    RecordStandInCall("CLensFlare::Release");
}

}  // namespace gd
