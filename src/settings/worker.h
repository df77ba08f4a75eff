// The settings store's own thread: jobs run one after another, and between them it waits for its file's
// watch.
#pragma once

#include "common/descriptor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace settings {

// Jobs run one after another on a thread of their own, started with the first job or watch. Between
// jobs the thread sleeps until a job comes or, once it watches a descriptor, until that is readable.
// Stopping runs every job posted before it.
class Worker final {
public:
    Worker() = default;
    ~Worker() { stop(); }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    void post(std::function<void()> job);

    // From now on the thread also waits for `fd` to be readable, and runs `readable` on it then.
    // False, and nothing changes, when the thread cannot be made to wait on descriptors (errno says
    // why). `fd` must stay open until unwatch() or stop().
    bool watch(int fd, std::function<void()> readable);
    // Waits no longer for the descriptor; called by `readable` itself, on the thread.
    void unwatch();

    // Waits until every job posted so far has run, at most until `deadline`; true when they have.
    // When time runs out the jobs still run, and a later finish() or stop() waits for them again: a
    // job is never dropped.
    bool finish(std::chrono::steady_clock::time_point deadline);
    // Runs every job posted so far and ends the thread.
    void stop();

private:
    void run();
    // Wakes the thread for a job or the stop, however it waits.
    void wake(int wakeFd);

    std::mutex m_mutex;
    std::condition_variable m_wake; // for a thread that waits on no descriptor
    std::condition_variable m_idle; // every job posted has run
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false; // a job is under way
    bool m_stopping = false;
    common::Descriptor m_wakeFd; // an eventfd that posts write to, beside the watched descriptor
    int m_watchFd = -1;
    std::function<void()> m_readable;
    std::thread m_thread;
};

} // namespace settings
