/*
 * Builds the update rows from the updater's state at each rows() call, and passes the checkbox's
 * and button's actions on to that same updater.
 */
#include "settings/updates_section.h"

#include "shell/updater/qvrt_updater.h"

namespace settings {

using Row = SettingsRow;
using ID = SettingsRow::ID;
using Kind = SettingsRow::Kind;

std::vector<SettingsRow> UpdatesSection::rows() const {
    std::vector<SettingsRow> rows;
    rows.push_back({ID::updatesDivider, Kind::divider, {}});
    Row automatic{ID::checksAutomatically, Kind::checkbox,
                  SettingsText::localized("Automatically check for updates")};
    automatic.isChecked = updater->checksAutomatically();
    rows.push_back(automatic);
    Row check{ID::checkForUpdates, Kind::button,
              SettingsText::localized("Check for Updates\u2026")};
    check.isEnabled = updater->canCheckForUpdates();
    rows.push_back(check);
    // A configuration problem goes before the last check date, and both use the same row id. With
    // neither there is no status row, so the result has three or four rows.
    if (auto problem = updater->configurationProblem()) {
        Row status{ID::updateStatus, Kind::warning, SettingsText::plain(*problem)};
        status.lineLimit = 3;
        rows.push_back(status);
    } else if (auto date = updater->lastCheckDate()) {
        rows.push_back(
            {ID::updateStatus, Kind::footnote, SettingsText::plain(shell::lastCheckedText(*date))});
    }
    return rows;
}

void UpdatesSection::setChecksAutomatically(bool value) const {
    updater->setChecksAutomatically(value);
}

void UpdatesSection::checkNow() const {
    // Asked again here because the answer may have changed since the button's row was built.
    if (updater->canCheckForUpdates())
        updater->runUpdateCheck();
}

} // namespace settings
