#pragma once

namespace gd {

// The model manager until models are built: it holds no models.
class CModelManager {
public:
    void ReleaseAll();
};

// The program's model manager.
CModelManager& GetModelManager();

}  // namespace gd
