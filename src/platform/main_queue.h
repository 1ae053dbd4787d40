#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

using Task = std::function<void()>;
using Duration = std::chrono::steady_clock::duration;

// A scheduled timer on the main queue. Destroying it or calling invalidate() stops it.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

// The main thread's queue. Everything of the program runs here; timers keep firing while a
// menu or an alert is open.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    // Runs the task later on the main thread. May be called from any thread.
    virtual void post(Task task) = 0;
    // Runs the task on the main thread after the delay. May be called from any thread.
    virtual void postAfter(Duration delay, Task task) = 0;
    // A timer firing every interval (or once when repeats is false). Main thread only.
    virtual std::unique_ptr<Timer> startTimer(Duration interval, bool repeats, Task task) = 0;
    virtual bool isMainThread() const = 0;
};

// Work off the main thread. Results come back with a post to the main queue. The system that
// owns the queue stops its work before its facilities go (see System::install).
class BackgroundQueue {
public:
    virtual ~BackgroundQueue() = default;
    virtual void run(Task task) = 0;
    // Drops the tasks that have not started and waits for those that run; what they queue
    // meanwhile is dropped too. Main thread. The queue takes tasks again afterwards.
    virtual void cancelAndWait() = 0;
};

// Work that may run for long, with no time limit (a user's shortcut): each on a thread of its
// own, so that it never holds the background queue's threads. The work returns a task, which
// then runs on the main queue.
class DetachedThreads {
public:
    virtual ~DetachedThreads() = default;
    virtual void start(std::function<Task()> work) = 0;
};

MainQueue& mainQueue();
BackgroundQueue& background();
// Shorthand for the installed system's DetachedThreads::start.
void startDetached(std::function<Task()> work);

} // namespace platform
