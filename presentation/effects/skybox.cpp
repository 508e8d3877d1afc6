#include "presentation/effects/skybox.h"

#include "base/stand_in_calls.h"

namespace gd {

void CSkybox::Load(const std::string& modelPath)
{
    m_strModelPath = modelPath;
    RecordStandInCall("CSkybox::Load(" + modelPath + ")");
}

void CSkybox::Render(ox::Camera*)
{
    ++m_iRenders;
}

void CSkybox::Release()
{
    RecordStandInCall("CSkybox::Release");
}

}  // namespace gd
