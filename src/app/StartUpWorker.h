#pragma once

#include <functional>
#include <future>
#include <latch>
#include <thread>
#include <utility>

// One thread for two pieces of the start: a set-up that runs at once, then
// the one job handed to it later (the main database's opening). On some
// machines making a thread costs its maker a good part of a millisecond, and
// a thread that is already running starts a job sooner than a new one.
class StartUpWorker
{
public:
    explicit StartUpWorker(std::function<void()> setUp)
        : m_thread([this, setUp = std::move(setUp)] {
              setUp();
              m_setUpDone.count_down();
              if (const std::function<void()> job = m_job.get_future().get())
                  job();
          })
    { }
    // Hands the thread its job; once, and only once.
    void run(std::function<void()> job)
    {
        m_given = true;
        m_job.set_value(std::move(job));
    }
    void waitForSetUp() { m_setUpDone.wait(); }
    // A worker that was given no job ends without one.
    ~StartUpWorker()
    {
        if (!m_given)
            m_job.set_value({});
    }
    StartUpWorker(const StartUpWorker &) = delete;
    StartUpWorker &operator=(const StartUpWorker &) = delete;

private:
    std::promise<std::function<void()>> m_job;
    std::latch m_setUpDone { 1 };
    bool m_given = false;
    std::jthread m_thread; // last: made after, and joined before, what it uses
};
