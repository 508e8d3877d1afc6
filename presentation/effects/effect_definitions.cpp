// The effects scripts' side of the effect manager: the records they fill, the effects those records
// make up and the hit-effect table.
#include "presentation/effects/effect_manager.h"

#include "presentation/effects/particle_emitter.h"

#include "script/script_call.h"
#include "skel/shell_report.h"

#include <utility>

namespace gd {
namespace {

template <class Info> Info* KeepNew(std::vector<std::unique_ptr<Info>>& kept)
{
    kept.push_back(std::make_unique<Info>());
    return kept.back().get();
}

}  // namespace

SParticleInfo* CEffectManager::GetNewParticle()
{
    return KeepNew(m_particleInfos);
}

SSoundInfo* CEffectManager::GetNewSFX()
{
    return KeepNew(m_soundInfos);
}

SGibInfo* CEffectManager::GetNewGib()
{
    return KeepNew(m_gibInfos);
}

template <class Info>
void CEffectManager::AddToDefinition(std::vector<Info*> SEffectInfo::*list, Info* info, const char* method)
{
    if (!m_pDefining || !info) {
        const std::string reason = info ? " called outside an effect's script function" : " given no record";
        ShellReportWarning((std::string(method) + reason + ": nothing added").c_str());
        return;
    }
    (m_pDefining->*list).push_back(info);
}

void CEffectManager::AddNewParticle(SParticleInfo* info)
{
    AddToDefinition(&SEffectInfo::particles, info, "AddNewParticle");
}

void CEffectManager::AddNewSound(SSoundInfo* info)
{
    AddToDefinition(&SEffectInfo::sounds, info, "AddNewSound");
}

void CEffectManager::AddNewGib(SGibInfo* info)
{
    AddToDefinition(&SEffectInfo::gibs, info, "AddNewGib");
}

void CEffectManager::CreateEffectInfo(std::string name)
{
    // The effect is filed before its function runs, so a function that names its own effect again
    // finds it defined; an effect defined from inside another's function returns to the outer one.
    const auto [effect, created] = m_effects.try_emplace(name);
    if (!created) {
        return;
    }
    SEffectInfo* const outer = std::exchange(m_pDefining, &effect->second);
    CallScriptFunction(name.c_str());
    m_pDefining = outer;
}

void CEffectManager::AddHitEffect(std::string name, unsigned char kind)
{
    m_hitEffects.push_back({name, kind});
    CreateEffectInfo(std::move(name));
}

const SParticleInfo* CEffectManager::GetParticleInfo(const std::string& name)
{
    const auto effect = m_effects.find(name);
    const char* problem = nullptr;
    if (effect == m_effects.end()) {
        problem = "is not defined";
    } else if (effect->second.particles.empty()) {
        problem = "has no particle record";
    } else if (!IsBuildableParticleInfo(*effect->second.particles.front())) {
        problem = "has a particle record with a negative count or a number that is not finite";
    }
    if (problem) {
        WarnOnce(name, std::string(problem) + ": no particles");
        return nullptr;
    }
    return effect->second.particles.front();
}

void CEffectManager::WarnOnce(const std::string& name, const std::string& problem)
{
    if (m_warnedNames.insert(name).second) {
        ShellReportWarning(("effect \"" + name + "\" " + problem).c_str());
    }
}

}  // namespace gd
