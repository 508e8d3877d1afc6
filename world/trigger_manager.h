#pragma once

namespace gd {

// The trigger manager until triggers are built: it holds no triggers.
class CTriggerManager {
public:
    // Destroys every timed trigger.
    void Clear();
};

// The program's trigger manager.
CTriggerManager& GetTriggerManager();

}  // namespace gd
