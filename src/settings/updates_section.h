#pragma once

#include <vector>

#include "settings/settings_row.h"

namespace shell {
class QVRTUpdater;
}

namespace settings {

// The update controls at the end of the General tab, read from the shared update wrapper: the
// automatic-check checkbox, the check button and one status line (the configuration problem,
// else when the last check ran).
struct UpdatesSection {
    shell::QVRTUpdater* updater;

    std::vector<SettingsRow> rows() const;
    void setChecksAutomatically(bool value) const;
    // The framework's check, with its own window.
    void checkNow() const;
};

} // namespace settings
