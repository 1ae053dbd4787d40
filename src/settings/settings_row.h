#pragma once

#include <cstdint>
#include <optional>

#include "settings/settings_text.h"

namespace settings {

// One row of the General tab's column, as the tab's state says it shows now. A view keeps one
// control per id and shows the rows it is given, in their order.
struct SettingsRow {
    enum class Kind { checkbox, stepper, footnote, warning, button, divider };
    enum class ID {
        openAtLogin,
        approvalWarning,
        openLoginItemsSettings,
        openAtLoginFootnote,
        loginDivider,
        replacesAppleMenu,
        drawsRainbowAppleLogo,
        onlyLogoFootnote,
        showsStatusItem,
        twoCheckboxFootnote,
        menuBarNote,
        openMenuBarSettings,
        appleMenuDivider,
        showIcons,
        sortFoldersFirst,
        showHiddenFiles,
        maximumScanDepth,
        maximumItemsPerFolder,
        folderLimitsFootnote,
        hotkeyPrescanDepth,
        prescanFootnote,
        listDivider,
        recentItemsLimit,
        recentItemsFootnote,
        recentItemsDivider,
        showsApplicationWindows,
        applicationWindowsFootnote,
        accessibilityWarning,
        openAccessibilitySettings,
        updatesDivider,
        checksAutomatically,
        checkForUpdates,
        updateStatus,
    };
    static constexpr int idCount = static_cast<int>(ID::updateStatus) + 1;

    ID id;
    Kind kind;
    SettingsText text;
    std::optional<SettingsText> tooltip;
    // Footnotes and warnings that explain a checkbox stand in by 22 points.
    double leadingMargin = 0;
    // A checkbox's value.
    bool isChecked = false;
    // A button's or checkbox's state.
    bool isEnabled = true;
    // Longer text is cut after this many lines.
    std::optional<int> lineLimit;
    // A stepper's value as stored (shown as it is, even outside the range), and which of its
    // two arrows can step.
    std::int64_t stepperValue = 0;
    bool canIncrement = false;
    bool canDecrement = false;

    friend bool operator==(const SettingsRow&, const SettingsRow&) = default;

    static constexpr double checkboxNoteMargin = 22;
    static constexpr double spacing = 10;
};

} // namespace settings
