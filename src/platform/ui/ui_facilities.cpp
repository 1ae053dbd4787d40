/*
 * Hands out the file chooser through the common facility lookup.
 */
#include "platform/system.h"
#include "platform/ui/open_panel.h"

namespace platform {

OpenPanels& openPanels() {
    return facility<OpenPanels>();
}

} // namespace platform
