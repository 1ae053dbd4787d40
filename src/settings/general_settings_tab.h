#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notification_center.h"
#include "platform/observation.h"
#include "platform/ui/alert.h"
#include "settings/settings_row.h"
#include "system/login_item.h"

namespace model {
class Preferences;
}
namespace shell {
class QVRTUpdater;
}

namespace settings {

// The settings page of the desktop's menu bar.
inline constexpr std::string_view menuBarSettingsURL =
    "x-apple.systempreferences:com.apple.ControlCenter-Settings.extension";

// The General tab: the preferences as checkboxes and steppers with their notes, the login
// item, the warnings where a desktop setting stands in the way with a button to its settings
// panel (when the desktop has one), and the update controls. The login item, the trust test
// and the panels are read when the tab is made and again each time the program becomes active.
// Its state is observable. Main thread only.
class GeneralSettingsTab {
public:
    // On the shared preferences and update wrapper.
    GeneralSettingsTab();
    GeneralSettingsTab(model::Preferences& preferences, shell::QVRTUpdater& updater);
    GeneralSettingsTab(const GeneralSettingsTab&) = delete;
    GeneralSettingsTab& operator=(const GeneralSettingsTab&) = delete;

    model::Preferences& preferences() const { return *preferences_; }
    shell::QVRTUpdater& updater() const { return *updater_; }
    bridges::LoginItem::State loginItem() const;
    bool isAccessibilityTrusted() const;
    const std::optional<std::string>& loginItemFailure() const;

    bool isOpenAtLogin() const;
    // Registers or unregisters the login item, keeps a failure for the alert, and shows the
    // state the system has afterwards.
    void setOpenAtLogin(bool value);
    static void openLoginItemsSettings();
    static void openMenuBarSettings();
    static std::string prescanStepperTitle(std::int64_t depth);

    // From now on, each activation of the program reads the login item and the trust anew.
    void watchActivation();

    bool isShowingLoginItemFailure() const { return loginItemFailure().has_value(); }
    // Writing false dismisses the alert; writing true does nothing.
    void dismissLoginItemFailure(bool showing);
    platform::Alert loginItemFailureAlert() const;
    // Shows the alert modally while a failure is kept; its button dismisses it.
    void presentLoginItemFailure();

    // Every row that shows now, in order: the six sections with their dividers, then the
    // update controls.
    std::vector<SettingsRow> sections() const;
    // What the user does with a row: a checkbox's new value, a stepper's arrow (+1 or -1), a
    // button's press.
    void setChecked(SettingsRow::ID id, bool value);
    void step(SettingsRow::ID id, int direction);
    void press(SettingsRow::ID id);

    // A stepper's range and step.
    struct StepperRange {
        std::int64_t minimum;
        std::int64_t maximum;
        std::int64_t step;
    };
    static std::optional<StepperRange> stepperRange(SettingsRow::ID id);
    // The column's measures.
    static constexpr double maximumColumnWidth = 480;
    static constexpr double margin = 20;
    static constexpr double cornerSpacing = 8;

private:
    enum Property { loginItemProperty, trustProperty, failureProperty, panelsProperty };
    struct Panels {
        bool loginItems = false;
        bool menuBar = false;
        bool accessibility = false;
        friend bool operator==(const Panels&, const Panels&) = default;
    };

    void refreshLoginItem();
    void refreshTrust();
    void refreshPanels();
    void openAtLoginSection(std::vector<SettingsRow>& rows) const;
    void appleMenuSection(std::vector<SettingsRow>& rows) const;
    void listOptionsSection(std::vector<SettingsRow>& rows) const;
    void folderLimitsSection(std::vector<SettingsRow>& rows) const;
    void recentItemsSection(std::vector<SettingsRow>& rows) const;
    void applicationWindowsSection(std::vector<SettingsRow>& rows) const;
    SettingsRow checkbox(SettingsRow::ID id, std::string title, bool value) const;
    SettingsRow stepper(SettingsRow::ID id, SettingsText title, std::int64_t value) const;

    model::Preferences* preferences_;
    shell::QVRTUpdater* updater_;
    mutable platform::ObservationRegistrar registrar_;
    bridges::LoginItem::State loginItem_;
    bool isAccessibilityTrusted_;
    std::optional<std::string> loginItemFailure_;
    Panels panels_;
    std::optional<platform::NotificationCenter::Observation> activation_;
};

} // namespace settings
