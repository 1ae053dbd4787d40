#pragma once

#include "platform/ui/open_panel.h"

namespace platform::linux_desktop {

// Open panels as Qt's own file dialog: window-modal on the active window, else free-standing
// and raised. A folder that is chosen with files allowed too is taken as chosen, not entered.
// The dialog starts in the panel's folder, else in the home folder.
class QtOpenPanels : public OpenPanels {
public:
    void begin(const OpenPanel& panel, Completion completion) override;
};

} // namespace platform::linux_desktop
