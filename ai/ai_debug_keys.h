#pragma once

#include "base/input_neighbours.h"

namespace gd {

// The input's AI debug keys: each toggles one of the AI manager's debug-line switches, and only where
// this game has authority, since only there the AI plans.
class CAIDebugKeys : public CInputAIDebug {
public:
    using AuthorityQuery = bool (*)();

    explicit CAIDebugKeys(AuthorityQuery hasAuthority) : m_hasAuthority(hasAuthority) {}

    void ToggleRoadWarriorLines() override;
    void ToggleKorvathLines() override;

private:
    AuthorityQuery m_hasAuthority;
};

}  // namespace gd
