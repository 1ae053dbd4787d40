/*
 * Answers questions about settings panes from tables in memory, touching no real folder. The
 * folder table is the shared state: add fills it, bundlesInFolder reads one folder of it, and
 * bundleAt searches all of it by URL. The two counters let a test see how often folders were
 * listed and the architecture was asked for.
 */
#include "platform/sim/sim_settings_panes.h"

#include "platform/text/path_text.h"

namespace platform::sim {

std::vector<PaneBundle> SimSettingsPanes::bundlesInFolder(std::string_view folderPath,
                                                          std::string_view extension) {
    ++listings;
    std::vector<PaneBundle> bundles;
    auto folder = folders.find(folderPath);
    // An unknown folder gives the same empty list as an empty one, and the call still counts in
    // listings.
    if (folder == folders.end())
        return bundles;
    for (const auto& file : folder->second)
        if (!file.name.starts_with(".") && path::pathExtension(file.name) == extension &&
            file.bundle)
            bundles.push_back(*file.bundle);
    return bundles;
}

// Files that bundlesInFolder leaves out, such as dot-files, are found here too. Folders are
// scanned in path order, and the first match wins.
std::optional<PaneBundle> SimSettingsPanes::bundleAt(const Url& url) {
    for (const auto& [path, files] : folders)
        for (const auto& file : files)
            if (file.bundle && file.bundle->bundleURL == url)
                return file.bundle;
    return std::nullopt;
}

std::int32_t SimSettingsPanes::settingsArchitecture() {
    ++architectureQueries;
    return architecture;
}

std::optional<ContentType> SimSettingsPanes::contentType(std::string_view identifier) {
    if (!knownContentTypes.contains(identifier))
        return std::nullopt;
    return ContentType{.identifier = std::string(identifier)};
}

Url SimSettingsPanes::add(const std::string& folderPath, const std::string& name,
                          PaneBundle bundle) {
    // Any URL the caller's bundle already carried is replaced, so the returned URL finds this
    // entry through bundleAt. It is copied before the bundle is moved into the table.
    bundle.bundleURL = Url::fileURLWithPath(path::appendingPathComponent(folderPath, name), true);
    auto url = bundle.bundleURL;
    folders[folderPath].push_back({name, std::move(bundle)});
    return url;
}

} // namespace platform::sim
