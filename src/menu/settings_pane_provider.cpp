/*
 * Builds the rows of the settings-panes submenu from bundles on disk. entries collects settings
 * extensions and preference panes, has resolve judge each bundle once, then makes rows in one or
 * two passes and sorts them by title. A row's title is the name from the availability rules, or
 * else displayName's reading of the bundle. The pane folders and the needed CPU type are computed
 * on first use and kept in one shared object.
 */
#include "menu/settings_pane_provider.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/files/home_directory.h"
#include "platform/system.h"
#include "platform/text/collation.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"
#include "system/settings_pane_availability.h"

namespace menu {

namespace {

using platform::PaneBundle;
using platform::PlistValue;

constexpr std::string_view settingsURLPrefix = "x-apple.systempreferences:";
constexpr std::string_view extensionSuffix = "Extension";
// The leading space lets cleanedName remove the word together with the space it has just put
// before it.
constexpr std::string_view spacedExtensionSuffix = " Extension";

// The values computed once for the installed system.
struct PaneProviderConstants {
    // An empty optional means not computed yet, and the accessors below fill it on their first
    // call.
    std::optional<std::vector<std::string>> folders;
    std::optional<std::int32_t> architecture;
};

PaneProviderConstants& constants() {
    return platform::System::current().sharedInstance<PaneProviderConstants>(
        [] { return std::make_unique<PaneProviderConstants>(); });
}

// Gives null when the dictionary, the key or a text value is missing. The pointer refers into the
// dictionary, so it must not outlive it.
const std::string* textIn(const std::optional<PlistValue::Dictionary>& dictionary,
                          std::string_view key) {
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : it->second.asString();
}

// The bundle must have an identifier, because it is dereferenced unchecked. entries skips bundles
// without one before calling this.
DynamicEntry paneRow(const PaneBundle& bundle, std::string title,
                     std::optional<std::string> reason) {
    DynamicEntry entry;
    entry.id = *bundle.bundleIdentifier;
    // The title is copied here and moved on the next line. Swapping the two would leave the row
    // with a moved-from title.
    entry.title = title;
    entry.sortName = std::move(title);
    entry.url = platform::Url::parseStrict(std::string(settingsURLPrefix) + entry.id);
    entry.fileURL = bundle.bundleURL;
    entry.unavailabilityReason = std::move(reason);
    return entry;
}

} // namespace

const std::vector<std::string>& SettingsPaneProvider::paneFolders() {
    auto& once = constants();
    if (!once.folders)
        once.folders = std::vector<std::string>{
            "/Library/PreferencePanes", platform::homeDirectory() + "/Library/PreferencePanes"};
    return *once.folders;
}

std::int32_t SettingsPaneProvider::settingsArchitecture() {
    auto& once = constants();
    if (!once.architecture)
        once.architecture = platform::settingsPanes().settingsArchitecture();
    return *once.architecture;
}

std::string SettingsPaneProvider::architectureNames(std::int32_t cpuType) {
    switch (cpuType) {
    case platform::cpuTypeI386:
        return "i386";
    case platform::cpuTypePowerPC:
        return "ppc";
    case platform::cpuTypeX86_64:
        return "x86_64";
    case platform::cpuTypeArm64:
        return "arm64";
    case platform::cpuTypePowerPC64:
        return "ppc64";
    default: {
        char text[16];
        // "0x", eight digits and the terminator take 11 of the 16 bytes. The cast makes a negative
        // number print as its bit pattern: 12 gives "0x0000000c" and -1 gives "0xffffffff".
        std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(cpuType));
        return text;
    }
    }
}

std::vector<DynamicEntry> SettingsPaneProvider::entries(bool optionHeld) {
    auto bundles = settingsExtensionBundles();
    auto panes = paneBundles(paneFolders());
    // Extensions stay ahead of preference panes, and within one pass the first bundle with an
    // identifier wins. An extension therefore hides an equally available pane with the same
    // identifier.
    bundles.insert(bundles.end(), std::make_move_iterator(panes.begin()),
                   std::make_move_iterator(panes.end()));
    // Runs parallel to bundles by index, so bundles must not be reordered or filtered from here
    // on.
    std::vector<Resolution> resolutions;
    resolutions.reserve(bundles.size());
    for (const auto& bundle : bundles)
        resolutions.push_back(resolve(bundle));

    // Shared by both passes. Since the panes that can open go first, a working copy hides a broken
    // one with the same identifier, wherever the two stand in the list.
    std::unordered_set<std::string> seen;
    std::vector<DynamicEntry> rows;
    auto pass = [&](bool unavailable) {
        for (std::size_t i = 0; i < bundles.size(); ++i) {
            auto& bundle = bundles[i];
            auto& resolution = resolutions[i];
            // The insertion must stay the last test because it marks the identifier as seen. Run
            // earlier, it would let a bundle that this pass skips block its own row in the next
            // pass, or that of a usable duplicate.
            if (resolution.reason.has_value() != unavailable || !bundle.bundleIdentifier ||
                !seen.insert(*bundle.bundleIdentifier).second)
                continue;
            auto title = resolution.name ? *resolution.name : displayName(bundle);
            rows.push_back(
                paneRow(bundle, std::move(title), unavailable ? resolution.reason : std::nullopt));
        }
    };
    pass(false);
    if (optionHeld)
        pass(true);
    // Stability keeps rows with equal titles in the order they were added: those that can open
    // first, then extensions before preference panes.
    std::stable_sort(rows.begin(), rows.end(), [](const DynamicEntry& a, const DynamicEntry& b) {
        return platform::text::localizedStandardCompare(a.title, b.title) ==
               platform::text::Ordering::ascending;
    });
    return rows;
}

std::vector<PaneBundle> SettingsPaneProvider::settingsExtensionBundles() {
    auto bundles =
        bundlesInFolder(platform::settingsExtensionsFolder, platform::settingsExtensionExtension);
    std::erase_if(bundles, [](const PaneBundle& bundle) { return !isSettingsExtension(bundle); });
    return bundles;
}

std::vector<PaneBundle> SettingsPaneProvider::paneBundles(const std::vector<std::string>& folders) {
    std::vector<PaneBundle> bundles;
    for (const auto& folder : folders) {
        auto found = bundlesInFolder(folder, "prefPane");
        // Folder order is kept, so of two equally available panes with the same identifier, the
        // one from the earlier folder gets the row.
        bundles.insert(bundles.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
    }
    return bundles;
}

std::vector<PaneBundle> SettingsPaneProvider::bundlesInFolder(std::string_view folderPath,
                                                              std::string_view extension) {
    return platform::settingsPanes().bundlesInFolder(folderPath, extension);
}

bool SettingsPaneProvider::isSettingsExtension(const PaneBundle& bundle) {
    if (!bundle.infoDictionary)
        return false;
    auto it = bundle.infoDictionary->find("EXAppExtensionAttributes");
    auto* attributes = it == bundle.infoDictionary->end() ? nullptr : it->second.asDictionary();
    if (!attributes)
        return false;
    auto point = attributes->find("EXExtensionPointIdentifier");
    auto* text = point == attributes->end() ? nullptr : point->second.asString();
    return text && *text == "com.apple.Settings.extension.ui";
}

std::string SettingsPaneProvider::unavailabilityReason(const PaneBundle& bundle) {
    std::vector<std::string> names;
    if (bundle.executableArchitectures)
        for (auto cpuType : *bundle.executableArchitectures)
            names.push_back(architectureNames(cpuType));
    // Covers both a bundle with no architecture list and one whose list is empty.
    if (names.empty())
        return "This pane has no code that this Mac can run.";
    return "Built for " + platform::text::conjunctionList(names) + " only. System Settings needs " +
           architectureNames(settingsArchitecture()) + ", so this pane cannot open.";
}

// The first obstacle found decides the reason. The two early returns carry no name, so entries
// takes the title of such a pane from displayName.
SettingsPaneProvider::Resolution SettingsPaneProvider::resolve(const PaneBundle& bundle) {
    if (bundle.launchProblem)
        return {bundle.launchProblem, std::nullopt};
    // A bundle without an architecture list passes this test, while one with an empty list fails
    // it. If arm64 is needed, a list holding only x86_64 fails too.
    if (auto& architectures = bundle.executableArchitectures;
        architectures && std::find(architectures->begin(), architectures->end(),
                                   settingsArchitecture()) == architectures->end())
        return {unavailabilityReason(bundle), std::nullopt};
    auto availability = bridges::SettingsPaneAvailability::resolvePane(bundle);
    return {std::move(availability.hiddenReason), std::move(availability.name)};
}

std::string SettingsPaneProvider::displayName(const PaneBundle& bundle) {
    // The key is the outer loop, so an unlocalized CFBundleDisplayName is preferred to a localized
    // CFBundleName. The bundle's file name without its extension is the last resort.
    for (const auto* key : {"CFBundleDisplayName", "CFBundleName"})
        for (const auto* dictionary : {&bundle.localizedInfoDictionary, &bundle.infoDictionary})
            if (auto* text = textIn(*dictionary, key))
                return cleanedName(*text);
    return cleanedName(platform::path::deletingPathExtension(bundle.bundleURL.lastPathComponent()));
}

std::string SettingsPaneProvider::cleanedName(std::string_view name) {
    // A name that already has a space counts as readable and is returned unchanged, even if it
    // ends in the suffix.
    if (name.find(' ') != std::string_view::npos || !name.ends_with(extensionSuffix))
        return std::string(name);
    auto characters = platform::text::characters(name);
    std::string split;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const auto& c = characters[i];
        if (i > 0 && platform::text::isUppercaseCharacter(c)) {
            const auto& before = characters[i - 1];
            // A capital after a lowercase letter or a digit starts a word: "Display2Extension"
            // becomes "Display2 Extension", and then "Display2".
            bool afterLower = platform::text::isLowercaseCharacter(before) ||
                              platform::text::isNumericCharacter(before);
            // The last capital of a run belongs to the word after it. In "AppleIDSettings" the D
            // is followed by another capital and gets no space, but the S is followed by "e" and
            // does, giving "Apple ID Settings".
            bool endsCapitals = platform::text::isUppercaseCharacter(before) &&
                                i + 1 < characters.size() &&
                                platform::text::isLowercaseCharacter(characters[i + 1]);
            if (afterLower || endsCapitals)
                split += ' ';
        }
        split += c;
    }
    // A suffix that got no space before it stays: "Extension" alone and "My-Extension" come back
    // whole.
    if (split.ends_with(spacedExtensionSuffix))
        split.erase(split.size() - spacedExtensionSuffix.size());
    return split.empty() ? std::string(name) : split;
}

} // namespace menu
