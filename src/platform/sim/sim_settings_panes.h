#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/settings_panes.h"

namespace platform::sim {

// One file of a simulated pane folder: its name and the bundle it opens as (none: no bundle).
struct SimPaneFile {
    std::string name;
    std::optional<PaneBundle> bundle;
};

// Pane folders, the settings application's architecture and the known uniform types, as the
// test sets them. A folder that is not in the table cannot be listed.
class SimSettingsPanes : public SettingsPanes {
public:
    std::vector<PaneBundle> bundlesInFolder(std::string_view folderPath,
                                            std::string_view extension) override;
    std::optional<PaneBundle> bundleAt(const Url& url) override;
    std::int32_t settingsArchitecture() override;
    std::optional<ContentType> contentType(std::string_view identifier) override;

    // Adds a file holding the bundle to the folder, its URL made from the folder and the name;
    // answers that URL.
    Url add(const std::string& folderPath, const std::string& name, PaneBundle bundle);

    std::map<std::string, std::vector<SimPaneFile>, std::less<>> folders;
    std::int32_t architecture = cpuTypeX86_64;
    std::set<std::string, std::less<>> knownContentTypes;
    int listings = 0;
    int architectureQueries = 0;
};

} // namespace platform::sim
