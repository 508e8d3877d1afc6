#pragma once
// The choice of transform kernels made when the device starts (request 17).

#include "engine/core/vector.h"
#include "engine/d3d9/cpu_features.h"

namespace ox {

struct D3D9TransformKernelSet {
    VectorTransformKernel point;
    VectorTransformArrayKernel points;
    VectorTransformKernel vector;
    VectorTransformArrayKernel vectors;
};

// Without SSE the x87 set; with SSE and SSE2 and without 3DNow! the scalar-store set; otherwise the
// SSE set.
D3D9TransformKernelSet D3D9ChooseTransformKernels(const D3D9CpuFeatures& features);

// Sets up the floating-point state, installs the x87 matrix multiply (on every processor) and the
// vector kernels chosen for the processor. The vector and matrix modules must be open.
void D3D9InstallTransformKernels(const D3D9CpuFeatures& features);

}  // namespace ox
