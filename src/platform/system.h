#pragma once

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

// The process's one way to the operating system: it holds every facility (main queue, clock,
// hot keys, windows, ...) that a system provides. main() installs the Linux system; a test
// fixture installs a fresh simulated one. Facilities are looked up by their interface type.
class System {
public:
    System();
    virtual ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    template <class Facility>
    Facility& get() {
        auto* facility = find<Facility>();
        if (!facility)
            missing(typeid(Facility));
        return *facility;
    }

    template <class Facility>
    Facility* find() {
        auto it = facilities_.find(std::type_index(typeid(Facility)));
        return it == facilities_.end() ? nullptr : static_cast<Facility*>(it->second);
    }

    // A shared instance of the program (such as the preferences): made on first use with make(),
    // kept while this system is installed, destroyed before the facilities.
    template <class T, class Make>
    T& sharedInstance(Make&& make) {
        if (auto* existing = find<T>())
            return *existing;
        return provide<T, T>(make());
    }

    static System& current();
    static bool isInstalled();
    // Installs a system for the process and returns the one it replaces, if any. The replaced
    // system's background work ends first, while that system is still installed: a task that
    // runs still reaches it, and what it posts to the main queue is dropped with the queue.
    static std::unique_ptr<System> install(std::unique_ptr<System> system);

protected:
    // Registers an implementation under its interface and under its own type, so a test can
    // reach the simulated implementation's controls. Facilities are destroyed in reverse order.
    template <class Interface, class Impl>
    Impl& provide(std::unique_ptr<Impl> impl) {
        Impl& ref = *impl;
        facilities_[std::type_index(typeid(Interface))] = static_cast<Interface*>(&ref);
        facilities_[std::type_index(typeid(Impl))] = &ref;
        owned_.push_back(std::shared_ptr<void>(std::move(impl)));
        return ref;
    }
    // Ends the background work, then destroys every facility, newest first. Systems call it
    // from their own destructor so that facilities go before the members they use.
    void destroyFacilities();

private:
    [[noreturn]] static void missing(const std::type_info& type);
    void stopBackgroundWork();

    std::unordered_map<std::type_index, void*> facilities_;
    std::vector<std::shared_ptr<void>> owned_;
};

// Shorthand for System::current().get<Facility>().
template <class Facility>
Facility& facility() {
    return System::current().get<Facility>();
}

} // namespace platform
