#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

// An in-process notification centre. Observers are called synchronously, on the thread that
// posts (the main thread in this program), in the order they were added.
class NotificationCenter {
public:
    using Handler = std::function<void()>;

    // Keeps the observer registered while it lives.
    class Observation {
    public:
        Observation() = default;
        Observation(Observation&&) noexcept = default;
        Observation& operator=(Observation&&) noexcept = default;
        ~Observation();
        void reset();

    private:
        friend class NotificationCenter;
        Observation(std::weak_ptr<NotificationCenter*> center, std::uint64_t token)
            : center_(std::move(center)), token_(token) {}
        std::weak_ptr<NotificationCenter*> center_;
        std::uint64_t token_ = 0;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    [[nodiscard]] Observation observe(std::string name, Handler handler);
    void post(const std::string& name);

private:
    void remove(std::uint64_t token);

    struct Entry {
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    std::map<std::uint64_t, Entry> observers_;
    std::uint64_t nextToken_ = 1;
    std::shared_ptr<NotificationCenter*> self_;
};

NotificationCenter& notificationCenter();

} // namespace platform
