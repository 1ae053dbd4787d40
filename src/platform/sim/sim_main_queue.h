#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/main_queue.h"

namespace platform::sim {

class SimClock;

// A manual main queue on the virtual clock. Nothing runs until the test drains or advances it.
class SimMainQueue : public MainQueue {
public:
    explicit SimMainQueue(SimClock& clock);
    ~SimMainQueue() override;

    void post(Task task) override;
    void postAfter(Duration delay, Task task) override;
    std::unique_ptr<Timer> startTimer(Duration interval, bool repeats, Task task) override;
    bool isMainThread() const override { return true; }

    // Runs posted tasks (and tasks they post) until none is left. Returns how many ran.
    int runPending();
    // Moves the clock forward, firing due timers in time order. Posted tasks run in between.
    void advance(Duration by);
    // The number of live timers.
    std::size_t activeTimerCount() const;

private:
    struct Scheduled;
    class SimTimer;
    void fireDue();
    std::uint64_t schedule(SteadyTime due, Duration interval, bool repeats, Task task);

    SimClock& clock_;
    mutable std::mutex mutex_;
    std::deque<Task> posted_;
    std::map<std::uint64_t, std::shared_ptr<Scheduled>> scheduled_;
    std::uint64_t nextId_ = 1;
    std::shared_ptr<SimMainQueue*> self_;
};

// Background work is queued and run by the test, on the test's thread, so runs are repeatable.
class SimBackgroundQueue : public BackgroundQueue {
public:
    void run(Task task) override;
    // Nothing runs but what the test runs: drops the queued tasks.
    void cancelAndWait() override;
    int runPending();
    // Runs the task queued last, before those queued earlier; false when none is queued.
    bool runNewest();
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::deque<Task> tasks_;
};

// Work of its own thread, run by the test when it says: the work on the test's thread, its
// result posted to the main queue.
class SimDetachedThreads : public DetachedThreads {
public:
    void start(std::function<Task()> work) override;
    // Runs the work started so far (and work it starts); returns how much ran.
    int runPending();
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<Task()>> work_;
};

} // namespace platform::sim
