#pragma once
// The matrix module's area in the engine instance, shared by the matrix source files.

#include <cstdint>

#include "engine/core/matrix.h"

namespace ox {

struct FreeList;

struct MatrixModule {
    FreeList* matrices;
    std::uint32_t optimizations;  // the matrix flags trusted as shortcuts
    MatrixMultiplyKernel multiply;
    MatrixTolerances tolerances;
};

MatrixModule* MatrixModuleData();

// Whether the module trusts the identity flag and the matrix carries it.
bool MatrixIsTrustedIdentity(const Matrix* matrix);

}  // namespace ox
