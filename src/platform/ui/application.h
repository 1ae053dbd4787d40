#pragma once

namespace platform {

// The program's application object. Main thread only.
class Application {
public:
    virtual ~Application() = default;
    // Brings the program forward, its windows above other applications'.
    virtual void activate() = 0;
    // Whether one of the program's windows is the active one.
    virtual bool isActive() const = 0;
};

Application& application();

} // namespace platform
