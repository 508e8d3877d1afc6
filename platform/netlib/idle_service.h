#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace netlib {

// Serves a connection while its owner cannot: a thread that calls serve every interval once the owner
// has not said it served for that long, and never while the owner serves on its own. A game that is
// blocked starting up or in one long load step thus still answers its server and hears from it, so
// neither side takes the busy machine for a lost one. serve must take the owner's lock itself.
class IdleService {
public:
    IdleService(std::chrono::milliseconds interval, std::function<void()> serve);
    ~IdleService();
    IdleService(const IdleService&) = delete;
    IdleService& operator=(const IdleService&) = delete;

    // The owner served just now.
    void Served();

private:
    void Run();

    const std::chrono::milliseconds m_interval;
    const std::function<void()> m_serve;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_lastServed;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace netlib
