#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_entries.h"

namespace platform::sim {

// The entries a test lists; each listing is counted.
class SimDesktopEntries : public DesktopEntries {
public:
    std::vector<DesktopEntry> entries() override {
        ++listings;
        return list;
    }
    // A link is shown by its target's name, as the desktop's reading follows links.
    std::optional<std::string> shownName(const std::string& path) override {
        auto found = shownNames.find(path);
        if (found == shownNames.end()) {
            std::error_code error;
            found = shownNames.find(std::filesystem::weakly_canonical(path, error).string());
        }
        return found == shownNames.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<DesktopEntry> list;
    int listings = 0;
    // The names of desktop-entry files, by path.
    std::map<std::string, std::string> shownNames;
};

} // namespace platform::sim
