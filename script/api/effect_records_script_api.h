#pragma once

#include "presentation/effects/effect_records.h"

#include <luabind/luabind.hpp>

// The effect records as the effects scripts see them: "GibInfo", "BillboardInfo", "SoundInfo" and
// "ParticleInfo", every field a read-write property of its own name. Scripts get them only from the
// effect manager, which keeps them; none has a constructor.
namespace gd {

luabind::class_<SGibInfo> DescribeGibInfo();
luabind::class_<SBillboardInfo> DescribeBillboardInfo();
luabind::class_<SSoundInfo> DescribeSoundInfo();
luabind::class_<SParticleInfo> DescribeParticleInfo();

}  // namespace gd
