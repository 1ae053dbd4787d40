/*
 * Names the tabs and keeps the selected one observable: reads and changes are reported to the
 * registrar under the same key, 0.
 */
#include "settings/settings_view.h"

namespace settings {

SettingsText settingsTabLabel(SettingsTab tab) {
    return SettingsText::localized(tab == SettingsTab::general ? "General" : "Menu");
}

std::string_view settingsTabSymbol(SettingsTab tab) {
    return tab == SettingsTab::general ? "gearshape" : "list.bullet";
}

SettingsTab SettingsView::selection() const {
    registrar_.access(0);
    return selection_;
}

void SettingsView::setSelection(SettingsTab tab) {
    // Choosing the current tab again notifies no observer.
    if (tab == selection_)
        return;
    selection_ = tab;
    registrar_.changed(0);
}

} // namespace settings
