#include "presentation/audio/audio_system.h"

#include "base/first_use_instance.h"
#include "base/stand_in_calls.h"

#include <string>

namespace gd {

CAudioSystem::~CAudioSystem()
{
    RecordStandInCall("CAudioSystem::~CAudioSystem");
    CFirstUseInstance<CAudioSystem>::Forget(this);
}

bool CAudioSystem::InitSoundDevice(int rate, int channels)
{
    RecordStandInCall("CAudioSystem::InitSoundDevice(" + std::to_string(rate) + "," + std::to_string(channels) + ")");
    return true;
}

void CAudioSystem::Initialise()
{
    RecordStandInCall("CAudioSystem::Initialise");
}

void CAudioSystem::Update(float)
{
    ++m_iUpdates;
}

CAudioSystem* GetAudioSystem()
{
    return CFirstUseInstance<CAudioSystem>::Get();
}

}  // namespace gd
