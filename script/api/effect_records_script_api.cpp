/*
 * Describes four plain effect records to luabind so that Lua scripts can read and write their
 * fields. Each function builds a class_ under the script-side name, ties member pointers to
 * property names through BindProperty and returns the description by value. Nothing reaches Lua
 * until RegisterScriptClasses and RegisterScriptRecords put the returned objects into a module.
 * The member pointer is a template argument, so the compiler checks it, whereas the name beside it
 * is plain text that it can't check.
 */
#include "script/api/effect_records_script_api.h"

#include "script/binding_conventions.h"

namespace gd {

// GibInfo is registered by RegisterScriptClasses itself; the other three records here follow in
// RegisterScriptRecords, which it runs as its last statement.
luabind::class_<SGibInfo> DescribeGibInfo()
{
    luabind::class_<SGibInfo> gib("GibInfo");
    // Renaming the C++ field breaks the build here, but changing the string still compiles and
    // breaks the scripts that use the old name.
    BindProperty<&SGibInfo::modelName>(gib, "modelName");
    BindProperty<&SGibInfo::time>(gib, "time");
    BindProperty<&SGibInfo::mass>(gib, "mass");
    BindProperty<&SGibInfo::radius>(gib, "radius");
    return gib;
}

luabind::class_<SBillboardInfo> DescribeBillboardInfo()
{
    luabind::class_<SBillboardInfo> billboard("BillboardInfo");
    BindProperty<&SBillboardInfo::textureName>(billboard, "textureName");
    BindProperty<&SBillboardInfo::vSize>(billboard, "vSize");
    BindProperty<&SBillboardInfo::colour>(billboard, "colour");
    BindProperty<&SBillboardInfo::fTime>(billboard, "fTime");
    BindProperty<&SBillboardInfo::iFrames>(billboard, "iFrames");
    BindProperty<&SBillboardInfo::iType>(billboard, "iType");
    BindProperty<&SBillboardInfo::bLoop>(billboard, "bLoop");
    return billboard;
}

luabind::class_<SSoundInfo> DescribeSoundInfo()
{
    luabind::class_<SSoundInfo> sound("SoundInfo");
    BindProperty<&SSoundInfo::soundName>(sound, "soundName");
    BindProperty<&SSoundInfo::minDist>(sound, "minDist");
    BindProperty<&SSoundInfo::maxDist>(sound, "maxDist");
    BindProperty<&SSoundInfo::bLoops>(sound, "bLoops");
    return sound;
}

// A field added to SParticleInfo stays out of reach of scripts until it gets a line here. The
// order of the lines has no effect on scripts, which look properties up by name.
luabind::class_<SParticleInfo> DescribeParticleInfo()
{
    luabind::class_<SParticleInfo> particle("ParticleInfo");
    BindProperty<&SParticleInfo::bAnimColour>(particle, "bAnimColour");
    BindProperty<&SParticleInfo::bAnimSize>(particle, "bAnimSize");
    BindProperty<&SParticleInfo::bAnimRotate>(particle, "bAnimRotate");
    BindProperty<&SParticleInfo::cnsColour>(particle, "cnsColour");
    BindProperty<&SParticleInfo::cnsSize>(particle, "cnsSize");
    BindProperty<&SParticleInfo::endColour>(particle, "endColour");
    // A value and its Bias partner are separate properties, so a script that sets endColour leaves
    // endColourBias as it was.
    BindProperty<&SParticleInfo::endColourBias>(particle, "endColourBias");
    BindProperty<&SParticleInfo::endSize>(particle, "endSize");
    BindProperty<&SParticleInfo::endSizeBias>(particle, "endSizeBias");
    BindProperty<&SParticleInfo::fEmitGap>(particle, "fEmitGap");
    BindProperty<&SParticleInfo::fEmitGapBias>(particle, "fEmitGapBias");
    BindProperty<&SParticleInfo::fEmitTime>(particle, "fEmitTime");
    BindProperty<&SParticleInfo::fPrtLife>(particle, "fPrtLife");
    BindProperty<&SParticleInfo::fPrtLifeBias>(particle, "fPrtLifeBias");
    BindProperty<&SParticleInfo::fVel>(particle, "fVel");
    BindProperty<&SParticleInfo::fVelBias>(particle, "fVelBias");
    BindProperty<&SParticleInfo::iDstBlend>(particle, "iDstBlend");
    BindProperty<&SParticleInfo::iMaxPrts>(particle, "iMaxPrts");
    BindProperty<&SParticleInfo::initColour>(particle, "initColour");
    BindProperty<&SParticleInfo::initColourBias>(particle, "initColourBias");
    BindProperty<&SParticleInfo::initSize>(particle, "initSize");
    BindProperty<&SParticleInfo::initSizeBias>(particle, "initSizeBias");
    BindProperty<&SParticleInfo::iNumEmit>(particle, "iNumEmit");
    BindProperty<&SParticleInfo::iNumEmitBias>(particle, "iNumEmitBias");
    BindProperty<&SParticleInfo::iSrcBlend>(particle, "iSrcBlend");
    BindProperty<&SParticleInfo::sTextureName>(particle, "sTextureName");
    BindProperty<&SParticleInfo::vDir>(particle, "vDir");
    BindProperty<&SParticleInfo::vDirBias>(particle, "vDirBias");
    BindProperty<&SParticleInfo::vEmitSize>(particle, "vEmitSize");
    BindProperty<&SParticleInfo::fCnsRotate>(particle, "fCnsRotate");
    BindProperty<&SParticleInfo::vForce>(particle, "vForce");
    BindProperty<&SParticleInfo::fInitRotate>(particle, "fInitRotate");
    BindProperty<&SParticleInfo::fInitRotateBias>(particle, "fInitRotateBias");
    BindProperty<&SParticleInfo::fEndRotate>(particle, "fEndRotate");
    BindProperty<&SParticleInfo::fEndRotateBias>(particle, "fEndRotateBias");
    return particle;
}

}  // namespace gd
