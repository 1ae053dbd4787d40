#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/font.h"

namespace platform::sim {

// The program as the test sets it: the keys held, its process number and icon; activations and
// terminations are counted.
class SimApplication : public Application {
public:
    void activate() override {
        ++activateCalls;
        active = true;
        if (onActivate)
            onActivate();
    }
    bool isActive() const override { return active; }
    void terminate() override { ++terminateCalls; }
    std::int32_t processIdentifier() const override { return pid; }
    std::uint64_t modifierFlags() const override { return heldModifiers; }
    std::optional<Image> applicationIconImage() override {
        ++iconRequests;
        return icon;
    }
    // The windows the test set, then the live titled windows and panels of the simulation.
    std::vector<WindowState> windows() const override;
    bool isHidden() const override { return hidden; }
    bool setActivationPolicy(ActivationPolicy policy) override {
        policyRequests.push_back(policy);
        return Application::setActivationPolicy(policy);
    }
    void orderFrontStandardAboutPanel() override { ++standardAboutPanels; }

    // Whether one of the program's windows is active, as the test sets it.
    bool active = false;
    std::int32_t pid = 4242;
    std::uint64_t heldModifiers = 0;
    std::optional<Image> icon;
    int activateCalls = 0;
    int terminateCalls = 0;
    int iconRequests = 0;
    // Windows of the program that no front object of the simulation stands for.
    std::vector<WindowState> testWindows;
    bool hidden = false;
    std::vector<ActivationPolicy> policyRequests;
    int standardAboutPanels = 0;
    // How often the window list was read.
    mutable int windowListReads = 0;
    // Called at each activation, so that a test can see what had happened by then.
    std::function<void()> onActivate;
};

// Fonts with exact metrics: every character advances half the font's size, so a width is the
// number of code points times that.
class SimFonts : public Fonts {
public:
    Font menuFont(double pointSize) override {
        return {"System", pointSize > 0 ? pointSize : standardSize, false};
    }
    std::optional<Font> italicVariant(const Font& font) override;
    double textWidth(std::string_view text, const Font& font) override;

    double standardSize = 14;
    bool hasItalic = true;
};

} // namespace platform::sim
