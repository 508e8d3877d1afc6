#pragma once
// The driver answers the engine 1 or 0 where the device answers an HRESULT.

#include "platform/d3d9/d3d9.h"

namespace ox {

// 1 when the device call succeeded, else 0.
inline int D3D9Succeeded(HRESULT result)
{
    return SUCCEEDED(result) ? 1 : 0;
}

}  // namespace ox
