/*
 * Counts update calls whatever their time step and records each clear.
 */
#include "presentation/effects/gib_manager.h"

#include "base/stand_in_calls.h"

namespace gd {

void CGibManager::Update(float)
{
    ++m_iUpdates;
}

void CGibManager::Clear()
{
    RecordStandInCall("CGibManager::Clear");
}

}  // namespace gd
