/*
 * Picks one of three sets of four vector kernels from the processor's feature flags and installs
 * it beside the x87 matrix multiply. The choice depends on the flags alone and changes nothing;
 * the install function is the step that alters shared state.
 */
#include "engine/d3d9/transform_kernel_install.h"

#include "engine/core/matrix.h"
#include "engine/d3d9/fpu_setup.h"
#include "engine/d3d9/transform_kernels.h"
#include "engine/d3d9/x87_transform_kernels.h"

namespace ox {

D3D9TransformKernelSet D3D9ChooseTransformKernels(const D3D9CpuFeatures& features)
{
    if (!features.sse) {
        return D3D9TransformKernelSet{Vector3TransformPointX87, Vector3TransformPointsX87, Vector3TransformVectorX87,
                                      Vector3TransformVectorsX87};
    }
    // A processor that reports both SSE2 and 3DNow! fails this test and gets the paired-store set
    // below, as does one with SSE but not SSE2.
    if (features.sse2 && !features.amd3DNow) {
        return D3D9TransformKernelSet{Vector3TransformPointSSEScalar, Vector3TransformPointsSSEScalar,
                                      Vector3TransformVectorSSEScalar, Vector3TransformVectorsSSEScalar};
    }
    return D3D9TransformKernelSet{Vector3TransformPointSSE, Vector3TransformPointsSSE, Vector3TransformVectorSSE,
                                  Vector3TransformVectorsSSE};
}

void D3D9InstallTransformKernels(const D3D9CpuFeatures& features)
{
    FpuSetControlWord(features.sse);
    MatrixSetMultiplyKernel(MatrixMultiplyX87);
    const D3D9TransformKernelSet kernels = D3D9ChooseTransformKernels(features);
    VectorSetTransformKernels(kernels.point, kernels.points, kernels.vector, kernels.vectors);
}

}  // namespace ox
