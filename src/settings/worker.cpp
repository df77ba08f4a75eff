// The settings store's own thread.
#include "settings/worker.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace settings {

void Worker::post(std::function<void()> job)
{
    int wakeFd = -1;
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        wakeFd = m_wakeFd.get();
    }
    wake(wakeFd);
}

bool Worker::watch(int fd, std::function<void()> readable)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_wakeFd.valid()) {
            m_wakeFd.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
            if (!m_wakeFd.valid())
                return false;
        }
        m_readable = std::move(readable);
        m_watchFd = fd;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one(); // a thread waiting for jobs alone waits on the descriptors from now on
    return true;
}

void Worker::unwatch()
{
    const std::lock_guard lock(m_mutex);
    m_watchFd = -1;
}

void Worker::wake(int wakeFd)
{
    m_wake.notify_one();
    if (wakeFd >= 0) {
        const std::uint64_t one = 1;
        // Fails only when the count is full, when the thread is woken already.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }
}

bool Worker::finish(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_until(lock, deadline, [this] { return m_jobs.empty() && !m_running; });
}

void Worker::stop()
{
    int wakeFd = -1;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_stopping = true;
        wakeFd = m_wakeFd.get();
    }
    wake(wakeFd);
    m_thread.join();
    const std::lock_guard lock(m_mutex);
    m_stopping = false;
}

void Worker::run()
{
    ::pthread_setname_np(::pthread_self(), "somira-settings");
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_jobs.empty()) {
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = true;
            lock.unlock();
            try {
                job();
            } catch (...) {
                // A job that ran out of memory is over; the next one may fare better.
            }
            job = nullptr; // what it holds goes here, not under the lock
            lock.lock();
            m_running = false;
            if (m_jobs.empty())
                m_idle.notify_all();
            continue;
        }
        if (m_stopping)
            return;
        if (m_watchFd < 0) {
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping || m_watchFd >= 0; });
            continue;
        }
        // One sleep for both: a post writes the eventfd, a change makes the watch readable.
        pollfd waits[2] = {{m_wakeFd.get(), POLLIN, 0}, {m_watchFd, POLLIN, 0}};
        lock.unlock();
        if (::poll(waits, 2, -1) > 0) {
            if (waits[0].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t got = ::read(waits[0].fd, &count, sizeof count);
            }
            if (waits[1].revents) {
                try {
                    m_readable();
                } catch (...) {
                    // Out of memory while looking: the next change looks again.
                }
            }
        }
        lock.lock();
    }
}

} // namespace settings
