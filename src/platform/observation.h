#pragma once

#include <functional>
#include <memory>

namespace platform {

// One-shot change tracking. An observable object keeps a registrar; its properties call
// access() when read and changed() after they are written.
class ObservationRegistrar {
public:
    ObservationRegistrar();
    ~ObservationRegistrar();
    ObservationRegistrar(const ObservationRegistrar&) = delete;
    ObservationRegistrar& operator=(const ObservationRegistrar&) = delete;

    void access(int property) const;
    void changed(int property);

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Runs apply, recording the observable properties it reads. The first later change of any of
// them calls onChange, once; the tracking is then over until armed again.
void withObservationTracking(const std::function<void()>& apply, std::function<void()> onChange);
// The same, for as long as the returned handle is held: once it is destroyed onChange is never
// called.
[[nodiscard]] std::shared_ptr<void> trackChanges(const std::function<void()>& apply,
                                                 std::function<void()> onChange);

// The usual way to follow observable values: read() runs now inside tracking; after any change
// a main-queue task arms the tracking again by running read(), then runs act(), so act() sees
// the new values. Ends when the returned handle is destroyed.
[[nodiscard]] std::shared_ptr<void> followChanges(std::function<void()> read,
                                                  std::function<void()> act);

} // namespace platform
