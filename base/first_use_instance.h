#pragma once

#include <new>

namespace gd {

// The one instance of a manager that is made on first use and deleted by its owner (the game, at
// shut-down); the first use after that makes a new one. The manager's destructor calls Forget.
template <class Manager> class CFirstUseInstance {
public:
    // Null when it cannot be allocated.
    static Manager* Get()
    {
        if (!s_pInstance) {
            s_pInstance = new (std::nothrow) Manager();
        }
        return s_pInstance;
    }
    // The instance when one exists; never makes one.
    static Manager* Find() { return s_pInstance; }
    static void Forget(const Manager* manager)
    {
        if (s_pInstance == manager) {
            s_pInstance = nullptr;
        }
    }

private:
    static inline Manager* s_pInstance = nullptr;
};

}  // namespace gd
