#pragma once

#include <array>
#include <string_view>

#include "platform/observation.h"
#include "settings/settings_text.h"

namespace model {
class MenuStore;
}

namespace settings {

// The settings window's tabs, in order.
enum class SettingsTab { general, menu };

SettingsText settingsTabLabel(SettingsTab tab);
// The symbol shown with the tab's label.
std::string_view settingsTabSymbol(SettingsTab tab);

// The settings window's content: the General and Menu tabs at a fixed size, and which one is
// selected (General at first). Observable. Main thread only.
class SettingsView {
public:
    explicit SettingsView(model::MenuStore& store, SettingsTab selection = initialSelection)
        : store_(&store), selection_(selection) {}

    static constexpr SettingsTab initialSelection = SettingsTab::general;
    static constexpr std::array<SettingsTab, 2> tabs{SettingsTab::general, SettingsTab::menu};
    static constexpr double width = 640;
    static constexpr double height = 500;

    model::MenuStore& store() const { return *store_; }
    SettingsTab selection() const;
    void setSelection(SettingsTab tab);

private:
    model::MenuStore* store_;
    mutable platform::ObservationRegistrar registrar_;
    SettingsTab selection_;
};

} // namespace settings
