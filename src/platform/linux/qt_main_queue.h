#pragma once

#include <QObject>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/main_queue.h"

class QThreadPool;

namespace platform::linux_desktop {

// The main queue on Qt's event loop. QMenu::exec and modal dialogs run nested loops, so timers
// keep firing while a menu or an alert is open.
class QtMainQueue : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;
    void post(Task task) override;
    void postAfter(Duration delay, Task task) override;
    std::unique_ptr<Timer> startTimer(Duration interval, bool repeats, Task task) override;
    bool isMainThread() const override;

private:
    QObject* context_;
};

// Background work on a thread pool of the system's own, which it stops before it goes.
class ThreadPoolQueue : public BackgroundQueue {
public:
    ThreadPoolQueue();
    ~ThreadPoolQueue() override;
    void run(Task task) override;
    void cancelAndWait() override;

private:
    std::mutex mutex_;
    bool stopping_ = false;
    std::unique_ptr<QThreadPool> pool_;
};

// Each task on a thread of its own, detached: a task that never ends holds only its thread. Its
// result is posted while this facility exists, and dropped after.
class ThreadDetachedThreads : public DetachedThreads {
public:
    explicit ThreadDetachedThreads(MainQueue& queue);
    ~ThreadDetachedThreads() override;
    void start(std::function<Task()> work) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class RealClock : public Clock {
public:
    SteadyTime now() const override { return std::chrono::steady_clock::now(); }
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
};

class StderrLog : public Log {
public:
    void write(std::string_view line) override;
};

} // namespace platform::linux_desktop
