#include "presentation/effects/shadow_pass.h"

#include "base/stand_in_calls.h"

namespace gd {

namespace {

SShadowPassCounts g_counts;

}  // namespace

void ShadowInitScreenQuad()
{
    RecordStandInCall("ShadowInitScreenQuad");
}

void ShadowSetLight(ox::Light*)
{
    RecordStandInCall("ShadowSetLight");
}

void ShadowBeginStencilPass()
{
    ++g_counts.firstPasses;
}

void ShadowSecondStencilPass()
{
    ++g_counts.secondPasses;
}

void ShadowDrawScreenQuad(ox::Camera*)
{
    ++g_counts.screenQuads;
}

const SShadowPassCounts& GetShadowPassCounts()
{
    return g_counts;
}

}  // namespace gd
