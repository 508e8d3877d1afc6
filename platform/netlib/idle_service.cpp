/*
 * The worker thread and the owner share m_lastServed and m_stopping under m_mutex. The thread
 * sleeps until the last serve plus the interval, and a Served call in the meantime moves that time
 * on.
 */
#include "platform/netlib/idle_service.h"

#include <utility>

namespace netlib {

IdleService::IdleService(std::chrono::milliseconds interval, std::function<void()> serve)
    : m_interval(interval),
      m_serve(std::move(serve)),
      m_lastServed(std::chrono::steady_clock::now()),
      m_thread([this] { Run(); })
{
}

IdleService::~IdleService()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // Waits out a serve call in progress, so the caller must not hold a lock that serve takes.
    m_thread.join();
}

void IdleService::Served()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastServed = std::chrono::steady_clock::now();
}

void IdleService::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        const auto due = m_lastServed + m_interval;
        if (std::chrono::steady_clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        m_lastServed = std::chrono::steady_clock::now();
        // Unlocked during the call, so that an owner holding its own lock can call Served while
        // serve waits for that lock.
        lock.unlock();
        m_serve();
        lock.lock();
    }
}

}  // namespace netlib
