#pragma once

#include "platform/observation.h"

namespace shell {

// The two settings that the Apple-menu overlay follows, readable under observation tracking.
// Stands in for the program's preferences object until the overlay reads that one.
class OverlayPreferences {
public:
    static OverlayPreferences& shared();

    bool replacesAppleMenu() const {
        registrar_.access(replacesAppleMenuProperty);
        return replacesAppleMenu_;
    }
    bool drawsRainbowAppleLogo() const {
        registrar_.access(drawsRainbowAppleLogoProperty);
        return drawsRainbowAppleLogo_;
    }
    void setReplacesAppleMenu(bool value) {
        set(replacesAppleMenu_, value, replacesAppleMenuProperty);
    }
    void setDrawsRainbowAppleLogo(bool value) {
        set(drawsRainbowAppleLogo_, value, drawsRainbowAppleLogoProperty);
    }

private:
    enum { replacesAppleMenuProperty, drawsRainbowAppleLogoProperty };
    // Observers hear of a change before the new value is stored.
    void set(bool& field, bool value, int property) {
        if (field != value)
            registrar_.changed(property);
        field = value;
    }
    platform::ObservationRegistrar registrar_;
    bool replacesAppleMenu_ = true;
    bool drawsRainbowAppleLogo_ = true;
};

} // namespace shell
