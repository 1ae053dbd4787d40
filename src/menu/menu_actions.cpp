#include "menu/menu_actions.h"

#include "platform/desktop/workspace.h"
#include "platform/input/event_modifiers.h"
#include "platform/ui/application.h"

namespace menu {

bool currentEventHoldsCommand() {
    const auto& event = platform::application().currentEvent();
    return event && (event->modifierFlags & platform::event_modifier::command) != 0;
}

void openOrReveal(const platform::Url& url) {
    if (currentEventHoldsCommand())
        platform::workspace().activateFileViewerSelectingURLs({url});
    else
        platform::workspace().openURL(url);
}

void openEntry(const DynamicEntry& entry) {
    if (currentEventHoldsCommand()) {
        if (entry.fileURL)
            platform::workspace().activateFileViewerSelectingURLs({*entry.fileURL});
    } else if (entry.url) {
        platform::workspace().openURL(*entry.url);
    }
}

} // namespace menu
