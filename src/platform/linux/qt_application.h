#pragma once

#include "platform/ui/application.h"

namespace platform::linux_desktop {

// The QApplication: active while one of its windows is; activating raises its shown windows.
class QtApplication : public Application {
public:
    void activate() override;
    bool isActive() const override;
    void terminate() override;
    std::int32_t processIdentifier() const override;
    std::uint64_t modifierFlags() const override;
    std::optional<Image> applicationIconImage() override;
};

} // namespace platform::linux_desktop
