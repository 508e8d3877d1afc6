#pragma once

#include "base/entity.h"

namespace gd {

// The AI manager until the AI is built: it drives nothing.
class CAIManagerEntity : public CEntity {
public:
    ~CAIManagerEntity() override;
};

// The AI manager, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CAIManagerEntity* GetAIManager();

}  // namespace gd
