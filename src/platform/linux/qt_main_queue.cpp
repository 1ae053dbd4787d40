/*
 * Runs tasks on Qt's event loop, on a thread pool and on detached threads. Main-queue tasks are
 * bound to a context object and are dropped once it is deleted. Results of detached threads return
 * through the main queue, under a lock shared with the owner's destructor.
 */
#include "platform/linux/qt_main_queue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <mutex>
#include <thread>

namespace platform::linux_desktop {

namespace {

int toMilliseconds(Duration duration) {
    // Rounding up keeps a timer from firing early: 0.2 ms becomes 1. Negative durations become 0,
    // and long ones stop at the largest int.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 0x7fffffff));
}

class QtTimer : public Timer {
public:
    QtTimer(Duration interval, bool repeats, Task task) : timer_(new QTimer()) {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(!repeats);
        timer_->setInterval(toMilliseconds(interval));
        // The timer is its own context, so deleting it also ends the connection and the captured
        // this is not used afterwards.
        QObject::connect(timer_, &QTimer::timeout, timer_,
                         [this, task = std::move(task)] { task(); });
        timer_->start();
    }
    ~QtTimer() override { delete timer_.data(); }
    void invalidate() override {
        if (timer_)
            timer_->stop();
    }
    bool isValid() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

} // namespace

QtMainQueue::QtMainQueue() : context_(new QObject()) {}

QtMainQueue::~QtMainQueue() {
    delete context_;
}

void QtMainQueue::post(Task task) {
    QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

void QtMainQueue::postAfter(Duration delay, Task task) {
    // A QTimer needs the event loop of its thread, so a call from another thread first hops to the
    // main one; the delay then counts from its arrival there.
    if (isMainThread()) {
        QTimer::singleShot(toMilliseconds(delay), Qt::PreciseTimer, context_, std::move(task));
        return;
    }
    QMetaObject::invokeMethod(
        context_,
        [this, delay, task = std::move(task)]() mutable {
            QTimer::singleShot(toMilliseconds(delay), Qt::PreciseTimer, context_, std::move(task));
        },
        Qt::QueuedConnection);
}

std::unique_ptr<Timer> QtMainQueue::startTimer(Duration interval, bool repeats, Task task) {
    return std::make_unique<QtTimer>(interval, repeats, std::move(task));
}

bool QtMainQueue::isMainThread() const {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

ThreadPoolQueue::ThreadPoolQueue() : pool_(std::make_unique<QThreadPool>()) {}

ThreadPoolQueue::~ThreadPoolQueue() {
    cancelAndWait();
}

void ThreadPoolQueue::run(Task task) {
    std::lock_guard lock(mutex_);
    if (!stopping_)
        pool_->start(std::move(task));
}

void ThreadPoolQueue::cancelAndWait() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pool_->clear();
    }
    // The wait happens without the lock, so a running task can still call run(), which drops the
    // new task instead of deadlocking.
    pool_->waitForDone();
    std::lock_guard lock(mutex_);
    // The queue accepts tasks again after the wait.
    stopping_ = false;
}

struct ThreadDetachedThreads::State {
    std::mutex mutex;
    MainQueue* queue;
};

ThreadDetachedThreads::ThreadDetachedThreads(MainQueue& queue) : state_(std::make_shared<State>()) {
    state_->queue = &queue;
}

ThreadDetachedThreads::~ThreadDetachedThreads() {
    std::lock_guard lock(state_->mutex);
    state_->queue = nullptr;
}

void ThreadDetachedThreads::start(std::function<Task()> work) {
    std::thread([state = state_, work = std::move(work)] {
        auto then = work();
        // The lock is held through the post, so the destructor cannot finish while the queue is in
        // use.
        std::lock_guard lock(state->mutex);
        if (then && state->queue)
            state->queue->post(std::move(then));
    }).detach();
}

void StderrLog::write(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace platform::linux_desktop
