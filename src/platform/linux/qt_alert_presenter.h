#pragma once

#include "platform/ui/alert.h"

namespace platform::linux_desktop {

// Alerts as QMessageBox dialogs with the style's icon. The first button is the default; one titled
// "Cancel", or one whose key equivalent is Escape, answers the Escape key.
class QtAlertPresenter : public AlertPresenter {
protected:
    int present(const Alert& alert) override;
};

} // namespace platform::linux_desktop
