// The settings store's own thread: jobs run one after another, started with the first one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace settings {

// Jobs run one after another on a thread of their own, started with the first job. Stopping runs
// every job posted before it.
class Worker final {
public:
    Worker() = default;
    ~Worker() { stop(); }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    void post(std::function<void()> job);

    // Runs every job posted so far and ends the thread, waiting at most until `deadline`; true once
    // it has ended. When time runs out the jobs still run, and a later finish() or stop() waits for
    // them again: a job is never dropped.
    bool finish(std::chrono::steady_clock::time_point deadline);
    // The same, waiting as long as the jobs take.
    void stop();

private:
    void run();
    // Ends the thread once it is over; false while it runs.
    bool joinEnded(std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_over;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    bool m_ended = false; // run() has returned; the thread is yet to be joined
    std::thread m_thread;
};

} // namespace settings
