#pragma once
// The processor features that decide which transform kernels the driver installs.

namespace ox {

struct D3D9CpuFeatures {
    int mmx;
    int sse;  // set when the processor reports SSE or SSE2
    int sse2;
    int amd3DNow;
};

int D3D9CpuHasMMX();
int D3D9CpuHasSSE();
int D3D9CpuHasSSE2();
int D3D9CpuHas3DNow();

// All four tests at once; the driver keeps the result from device open on.
D3D9CpuFeatures D3D9CpuQueryFeatures();

}  // namespace ox
