/*
 * Runs queued, timed and background work on the calling thread, and only when asked to. Posted
 * tasks wait in a first-in, first-out list, timers in a map with due times on a virtual clock;
 * advancing moves that clock from one due time to the next and fires what has come due. Detached
 * work passes its follow-up task to the main queue. The mutexes guard the containers and are
 * released before a task runs, so a task may itself post, schedule or cancel work.
 */
#include "platform/sim/sim_main_queue.h"

#include <utility>

#include "platform/sim/sim_clock.h"

namespace platform::sim {

void SimClock::advance(std::chrono::steady_clock::duration by) {
    steady_ += by;
    wall_ += std::chrono::duration_cast<WallTime::duration>(by);
}

struct SimMainQueue::Scheduled {
    SteadyTime due;
    Duration interval;
    bool repeats;
    std::shared_ptr<Task> task;
};

// Refers to its entry by number and reaches the queue through a weak pointer to a cell the queue
// owns. Once the queue is gone the lock fails, and the timer reports itself invalid instead of
// following a dangling pointer. Destroying the timer cancels it.
class SimMainQueue::SimTimer : public Timer {
public:
    SimTimer(std::weak_ptr<SimMainQueue*> queue, std::uint64_t id)
        : queue_(std::move(queue)), id_(id) {}
    ~SimTimer() override { invalidate(); }
    void invalidate() override {
        if (auto queue = queue_.lock()) {
            std::lock_guard lock((*queue)->mutex_);
            (*queue)->scheduled_.erase(id_);
        }
        queue_.reset();
    }
    bool isValid() const override {
        auto queue = queue_.lock();
        if (!queue)
            return false;
        std::lock_guard lock((*queue)->mutex_);
        // A one-shot timer leaves the map before its task runs, so it is already invalid inside
        // that task; a repeating one is still valid there.
        return (*queue)->scheduled_.contains(id_);
    }

private:
    std::weak_ptr<SimMainQueue*> queue_;
    std::uint64_t id_;
};

SimMainQueue::SimMainQueue(SimClock& clock)
    : clock_(clock), self_(std::make_shared<SimMainQueue*>(this)) {}

SimMainQueue::~SimMainQueue() = default;

void SimMainQueue::post(Task task) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
}

std::uint64_t SimMainQueue::schedule(SteadyTime due, Duration interval, bool repeats, Task task) {
    std::lock_guard lock(mutex_);
    auto id = nextId_++;
    scheduled_[id] = std::make_shared<Scheduled>(
        Scheduled{due, interval, repeats, std::make_shared<Task>(std::move(task))});
    return id;
}

// Gives back no handle, so the caller cannot cancel the task. Until it fires it counts in
// activeTimerCount().
void SimMainQueue::postAfter(Duration delay, Task task) {
    schedule(clock_.now() + delay, delay, false, std::move(task));
}

std::unique_ptr<Timer> SimMainQueue::startTimer(Duration interval, bool repeats, Task task) {
    auto id = schedule(clock_.now() + interval, interval, repeats, std::move(task));
    return std::make_unique<SimTimer>(self_, id);
}

int SimMainQueue::runPending() {
    int count = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty())
                break;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        task();
        ++count;
    }
    return count;
}

void SimMainQueue::fireDue() {
    for (;;) {
        // What one timer posts is finished before the next timer fires.
        runPending();
        std::uint64_t id = 0;
        std::shared_ptr<Scheduled> next;
        {
            std::lock_guard lock(mutex_);
            // Picks the earliest due entry. The map runs in order of number and the comparison is
            // strict, so of two entries due at the same moment the one scheduled first wins.
            for (auto& [candidateId, entry] : scheduled_)
                if (entry->due <= clock_.now() && (!next || entry->due < next->due)) {
                    next = entry;
                    id = candidateId;
                }
            if (!next)
                return;
            // The next due time builds on the last one, not on the current time, so repeats do not
            // drift. The interval of a repeating timer must be above zero, or the entry would stay
            // due and this loop would not end.
            if (next->repeats)
                next->due += next->interval;
            else
                scheduled_.erase(id);
        }
        // Holds the function while it runs, even if the task cancels its own timer and the map
        // entry disappears.
        auto task = next->task;
        (*task)();
    }
}

void SimMainQueue::advance(Duration by) {
    auto end = clock_.now() + by;
    for (;;) {
        fireDue();
        SteadyTime nextDue = end;
        {
            std::lock_guard lock(mutex_);
            for (auto& [id, entry] : scheduled_)
                if (entry->due < nextDue)
                    nextDue = entry->due;
        }
        // An entry due exactly at the end is left to the last fireDue() below.
        if (nextDue >= end)
            break;
        // Stopping at each due time lets a task see the clock at its own moment: advancing by 25
        // with a 10-unit repeating timer fires at 10 and 20, then ends at 25.
        clock_.advance(nextDue - clock_.now());
    }
    clock_.advance(end - clock_.now());
    fireDue();
}

std::size_t SimMainQueue::activeTimerCount() const {
    std::lock_guard lock(mutex_);
    return scheduled_.size();
}

void SimBackgroundQueue::run(Task task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void SimBackgroundQueue::cancelAndWait() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
}

int SimBackgroundQueue::runPending() {
    int count = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty())
                break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        ++count;
    }
    return count;
}

bool SimBackgroundQueue::runNewest() {
    Task task;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty())
            return false;
        task = std::move(tasks_.back());
        tasks_.pop_back();
    }
    task();
    return true;
}

std::size_t SimBackgroundQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void SimDetachedThreads::start(std::function<Task()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
}

int SimDetachedThreads::runPending() {
    int ran = 0;
    for (;;) {
        std::function<Task()> work;
        {
            std::lock_guard lock(mutex_);
            if (work_.empty())
                return ran;
            work = std::move(work_.front());
            work_.pop_front();
        }
        // Work may return an empty task, and then nothing is posted. A follow-up does not run here
        // but when the main queue is next drained.
        if (auto then = work())
            mainQueue().post(std::move(then));
        ++ran;
    }
}

std::size_t SimDetachedThreads::pendingCount() const {
    std::lock_guard lock(mutex_);
    return work_.size();
}

} // namespace platform::sim
