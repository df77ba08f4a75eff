// The settings store's own thread.
#include "settings/worker.h"

#include <pthread.h>

namespace settings {

void Worker::run()
{
    ::pthread_setname_np(::pthread_self(), "somira-settings");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
        if (m_jobs.empty())
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job that ran out of memory is over; the next one may fare better.
        }
        lock.lock();
    }
}

} // namespace settings
