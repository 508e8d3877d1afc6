#include "presentation/effects/terrain_clutter.h"

#include "base/stand_in_calls.h"

namespace gd {

void CTerrainClutter::Load()
{
    RecordStandInCall("CTerrainClutter::Load");
}

void CTerrainClutter::Update(ox::Camera*)
{
    ++m_iUpdates;
}

void CTerrainClutter::Render(ox::Camera*)
{
    ++m_iRenders;
}

void CTerrainClutter::Release()
{
    RecordStandInCall("CTerrainClutter::Release");
}

}  // namespace gd
