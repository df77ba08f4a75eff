// The settings store's own thread.
#include "settings/worker.h"

#include <pthread.h>

namespace settings {

void Worker::post(std::function<void()> job)
{
    {
        std::unique_lock lock(m_mutex);
        // A thread that ran out of jobs after a finish() whose time ran out is gone: start anew.
        joinEnded(lock);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

bool Worker::finish(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        return true;
    m_stopping = true;
    m_wake.notify_one();
    m_over.wait_until(lock, deadline, [this] { return m_ended; });
    return joinEnded(lock);
}

void Worker::stop()
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    m_wake.notify_one();
    m_over.wait(lock, [this] { return m_ended; });
    joinEnded(lock);
}

bool Worker::joinEnded(std::unique_lock<std::mutex> &lock)
{
    if (!m_ended)
        return !m_thread.joinable();
    // run() set m_ended last, under the lock: the thread does nothing more but end.
    std::thread ended = std::move(m_thread);
    m_ended = false;
    m_stopping = false;
    lock.unlock();
    ended.join();
    lock.lock();
    return true;
}

void Worker::run()
{
    ::pthread_setname_np(::pthread_self(), "somira-settings");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
        if (m_jobs.empty()) {
            m_ended = true;
            m_over.notify_all();
            return;
        }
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
